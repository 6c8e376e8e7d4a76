// Version texts of the generator: its own version and that of the OCaml compiler whose
// major and minor numbers the emitters receive.
#pragma once

#include <string_view>

namespace ormelgen_emit::version {

inline constexpr std::string_view version = "2.9.1";

// The OCaml release that generated code is built with; the driver parses it once.
inline constexpr std::string_view ocaml_version_text = "4.13.1";

}  // namespace ormelgen_emit::version

// The version of ormelts that `--version` prints.
// Kept apart from the core library's version so that the generator can move on its own.
#pragma once

namespace ormelts::version {

inline constexpr const char* version = "2.9.1";

}  // namespace ormelts::version

// JSON serializer generator: entry point of -j and the legacy -json mode.
// Only the entry point exists so far; it refuses to run.
#pragma once

#include <optional>
#include <string>

#include "ormelgen_emit/ox_emit.h"

namespace ormelgen_emit::oj_emit {

// The 13 common settings and the three that only JSON output reads.
void make_ocaml_files(const ox_emit::settings& s, bool std_json,
                      const std::optional<std::string>& unknown_field_handler_expr,
                      const std::optional<std::string>& preprocess_input);

}  // namespace ormelgen_emit::oj_emit

// The ormelgen driver: its option table and usage text, the choice of one output mode and
// of the emitter settings, and the call of that mode's entry point.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ormelgen_emit/common/ox_emit.h"

namespace og_main {

enum class output_mode { T, B, J, V, Dep, File_list, Biniou, Json, Validate, Bucklescript };

// The three settings that only the JSON entry point takes.
struct json_only {
  bool std_json = false;
  std::optional<std::string> unknown_field_handler_expr;
  std::optional<std::string> preprocess_input;
  bool operator==(const json_only&) const = default;
};

// Everything the command line decided; `prefix` is none for standard output.
struct plan {
  output_mode mode = output_mode::Biniou;
  std::optional<std::string> prefix;
  ormelgen_emit::ox_emit::settings settings;
  og_main::json_only json;
};

// Ends the run at once with this status, after its output has been written.
struct exit_now {
  int status;
};

std::optional<std::pair<int, int>> parse_ocaml_version();
std::vector<std::string> get_file_list(const std::string& prefix);

// Parses argv (argv[0] is the invocation name) and settles the run; throws arg::Bad,
// arg::Help, exit_now or the standard failure for conflicting options.
plan make_plan(const std::vector<std::string>& argv);
void execute(const plan& p);
void main(const std::vector<std::string>& argv);

}  // namespace og_main

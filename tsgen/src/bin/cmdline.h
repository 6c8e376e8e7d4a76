// The command line of ormelts: positional schema paths, `--version` and `--help`,
// read by hand so that its messages, manual page and exit statuses are exactly ours.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace ormelts_main {

// The parsed command line of a run.
struct conf {
  std::vector<std::string> input_files;  // in command-line order
  bool version = false;
};

struct Show_help {};

// A malformed command line; the message names the problem.
struct Usage_error {
  std::string message;
};

using parse_result = std::variant<conf, Show_help, Usage_error>;

// Options are recognised first, then every path is required to exist (file or directory),
// so a missing path is refused even next to `--version`.
parse_result parse_command_line(const std::vector<std::string>& args);

}  // namespace ormelts_main

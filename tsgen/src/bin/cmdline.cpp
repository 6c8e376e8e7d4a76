/*
 * Sorts the arguments from left to right into option flags and input paths, and returns the
 * settings, a help request or the first problem found. A bad option ends the scan at once, so it
 * is reported even after --help. Help in turn comes before the check that paths exist, which runs
 * only once the scan is over.
 */
#include "cmdline.h"

#include <filesystem>
#include <optional>

namespace ormelts_main {

namespace {

struct flags {
  bool help = false;
  bool version = false;
};

// Sets the flag that `arg` names; returns the problem when there is one.
std::optional<std::string> read_option(const std::string& arg, flags& seen) {
  const auto equals = arg.find('=');
  const auto name = arg.substr(0, equals);
  bool* flag = name == "--help" ? &seen.help : name == "--version" ? &seen.version : nullptr;
  if (!flag) return "unknown option '" + name + "'.";
  if (equals != std::string::npos) return "option '" + name + "' takes no argument.";
  if (*flag) return "option '" + name + "' cannot be repeated.";
  *flag = true;
  return std::nullopt;
}

// A lone - has size 1 and therefore counts as a path.
bool is_option(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// With the error_code overload a failed lookup gives false instead of throwing.
bool exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

}  // namespace

parse_result parse_command_line(const std::vector<std::string>& args) {
  flags seen;
  conf result;
  bool options_ended = false;
  for (const auto& arg : args) {
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (!options_ended && is_option(arg)) {
      if (auto problem = read_option(arg, seen)) return Usage_error{*problem};
    } else {
      result.input_files.push_back(arg);
    }
  }
  if (seen.help) return Show_help{};
  for (const auto& path : result.input_files)
    if (!exists(path)) return Usage_error{"PATH argument: no '" + path + "' file or directory"};
  result.version = seen.version;
  return result;
}

}  // namespace ormelts_main

// A command-line parser with the conventions of OCaml's Arg module: keyword options with
// unit, string or integer actions, "-opt=value", anonymous arguments, and its usage text.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace og_main::arg {

struct Unit {
  std::function<void()> f;
};
struct String {
  std::function<void(const std::string&)> f;
};
struct Int {
  std::function<void(std::int64_t)> f;
};
using handler = std::variant<Unit, String, Int>;

struct entry {
  std::string key;
  handler action;
  std::string doc;
};

// A malformed command line: the finished text (error line and usage) for standard error.
struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// -help or --help: the usage text for standard output.
struct Help : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// argv[0] is the invocation name; the actions run left to right as options are met.
void parse_argv(const std::vector<std::string>& argv, const std::vector<entry>& options,
                const std::function<void(const std::string&)>& anon, const std::string& usage_msg);

std::string usage_string(const std::vector<entry>& options, const std::string& usage_msg);

}  // namespace og_main::arg

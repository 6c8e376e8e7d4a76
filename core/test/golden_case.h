// Golden cases of the test probe: `golden/<group>/<case>.ormel`, run in the group's folder
// as `ormel_probe ARGS` where ARGS comes from `<case>.args`, else from the group's `args`
// file, with `{}` standing for the fixture's file name. A case named `fail_*` expects
// exit status 1 and the text of `<case>.err` on standard error; any other case expects
// status 0 and the text of `<case>.out` on standard output.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ormel_test {

struct golden_case {
  std::filesystem::path input;  // the .ormel fixture
  std::vector<std::string> args;
  bool expect_failure = false;
  std::filesystem::path expected;  // the .out or .err file
};

struct probe_result {
  int status = 0;
  std::string out, err;
};

std::vector<golden_case> find_golden_cases(const std::filesystem::path& root);
probe_result run_probe(const std::filesystem::path& probe, const golden_case& c);
std::string read_file(const std::filesystem::path& path);

}  // namespace ormel_test

// Runs a program as a child process with given arguments, working directory and standard
// input, and collects its exit status and both output streams.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "golden_case.h"

namespace og_test {

using ormel_test::read_file;

struct result {
  int status = 0;
  std::string out, err;
};

// argv[0] is the invocation name the program sees; `exe` is what is executed.
result run_program(const std::filesystem::path& exe, const std::vector<std::string>& argv,
                   const std::filesystem::path& cwd, const std::string& input = "");

void write_file(const std::filesystem::path& path, const std::string& text);

// A fresh empty directory under the system's temporary directory.
std::filesystem::path fresh_dir(const std::string& name);

}  // namespace og_test

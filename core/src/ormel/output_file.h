// The programs' output: files replaced whole or not at all, so that a failed run never leaves
// a cut file that looks newer than its schema, and standard output whose failure is an error.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ormel::output_file {

// Writes each (path, text) to a new temporary file in the path's folder and, once every one
// is written and closed, renames each over its path, in order. On a failure the temporary
// files are removed, the paths keep what they held, and a std::system_error names the path.
// New files get the permissions 0666 less the process's file-creation mask.
void write_all(const std::vector<std::pair<std::string, std::string>>& files);

// Writes the text on standard output and flushes it; a failed write is a system error, so
// that output lost on a full disk or a closed pipe is not reported as success.
void print_stdout(const std::string& text);

}  // namespace ormel::output_file

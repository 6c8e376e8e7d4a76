// The programs' output: files replaced whole or not at all, so that a failed run never leaves
// a cut file that looks newer than its schema, and standard output whose failure is an error.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ormel::output_file {

// The future content of `path`, written in pieces to a new temporary file in the path's folder
// (permissions 0666 less the process's file-creation mask). Until `replace_all` renames it,
// `path` keeps what it held; a staged file dropped before that removes its temporary. A failure
// is a std::system_error that names the path.
class staged_file {
 public:
  explicit staged_file(std::string path);
  staged_file(const staged_file&) = delete;
  staged_file& operator=(const staged_file&) = delete;
  ~staged_file();
  void write(std::string_view text);

 private:
  friend void replace_all(const std::vector<staged_file*>& files);
  void close();

  std::string path_, temporary_;
  int fd_ = -1;
  bool renamed_ = false;
};

// Closes every staged file, then renames each over its path, in order.
void replace_all(const std::vector<staged_file*>& files);

// Writes each (path, text) to a new temporary file in the path's folder and, once every one
// is written and closed, renames each over its path, in order. On a failure the temporary
// files are removed, the paths keep what they held, and a std::system_error names the path.
// New files get the permissions 0666 less the process's file-creation mask.
void write_all(const std::vector<std::pair<std::string, std::string>>& files);

// Writes the text on standard output and flushes it; a failed write is a system error, so
// that output lost on a full disk or a closed pipe is not reported as success.
void print_stdout(const std::string& text);

}  // namespace ormel::output_file

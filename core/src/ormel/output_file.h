// The programs' output: files replaced whole or not at all, so that a failed run never leaves
// a cut file that looks newer than its schema, and standard output whose failure is an error.
#pragma once

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ormel::output_file {

// The future content of `path`, written in pieces to a new temporary file in the path's folder
// (permissions 0666 less the process's file-creation mask). Until `replace_all` renames it,
// `path` keeps what it held; a staged file dropped before that removes its temporary, and so
// does a run ended by SIGHUP, SIGINT or SIGTERM (where the signal's action was the default;
// SIGKILL cannot be caught). A failure is a std::system_error that names the path.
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

// Closes every staged file, then renames each over its path, in order. SIGHUP, SIGINT and
// SIGTERM wait until the renames are done (or one failed), so that they never leave some paths
// new and others old.
void replace_all(const std::vector<staged_file*>& files);

// A text made in pieces for a staged file: kept in memory while small, handed to the file in
// large pieces past that, so that a large text is never whole in memory. A failure to create
// or write the file is held, and the text made after it dropped, until `finish`: an error
// found later while the text is made is still the one reported, whatever the text's size, as
// when the whole text was made before any file was touched.
class staged_text {
 public:
  // `open` gives the file, called when the text is first handed over; without it the text is
  // kept whole.
  explicit staged_text(std::function<staged_file&()> open = {}) : open_(std::move(open)) {}
  staged_text& operator+=(std::string_view text) {
    text_ += text;
    spill_if_large();
    return *this;
  }
  // Appends a large text that its maker holds: with a file it goes there as it stands, after
  // what is held, rather than being copied first.
  void append_large(std::string_view text);
  // Lets `print` append to the text in place.
  template <class Print>
  void print(const Print& print) {
    print(text_);
    spill_if_large();
  }
  // Hands what is left to the file (which an empty text also creates) and raises the failure
  // held, if any; without a file, returns the whole text.
  std::string finish() &&;

  // Large enough that writes are few, small beside the text of a large schema.
  static constexpr std::size_t spill_size = 1 << 16;

 private:
  void spill_if_large() {
    if (open_ && text_.size() >= spill_size) spill();
  }
  void spill();
  // Writes the text to the file, unless a failure is held: a failure is held in its turn.
  void hand_over(std::string_view text);

  std::function<staged_file&()> open_;
  std::string text_;
  std::exception_ptr failure_;
};

// Writes each (path, text) to a new temporary file in the path's folder and, once every one
// is written and closed, renames each over its path, in order. On a failure the temporary
// files are removed, the paths keep what they held, and a std::system_error names the path.
// New files get the permissions 0666 less the process's file-creation mask.
void write_all(const std::vector<std::pair<std::string, std::string>>& files);

// Writes the pieces in turn on standard output and flushes them; a failed write is a system
// error, so that output lost on a full disk or a closed pipe is not reported as success. A
// large text goes in its pieces, never copied into one.
void print_stdout(std::initializer_list<std::string_view> pieces);
inline void print_stdout(std::string_view text) { print_stdout({text}); }

}  // namespace ormel::output_file

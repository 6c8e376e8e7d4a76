// Generated code written as text at its depths from the margin: the one text writer of the
// emitters' functions, where a piece of code can be written again deeper.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace ormelgen_emit {

// Each line at its depth. The start of each line is kept, so that a piece can be written again
// deeper: a newline inside a line (from a text of the schema) is no line start and, as in a
// layout tree, nothing is indented after it.
struct code_text {
  fmt::memory_buffer text;
  std::vector<std::size_t> starts;

  void line(int depth, std::string_view line) {
    start(depth);
    text.append(line.data(), line.data() + line.size());
    text.push_back('\n');
  }
  // A line formatted in place.
  template <class Format, class... Args>
  requires(sizeof...(Args) > 0) void line(int depth, const Format& format, const Args&... args) {
    start(depth);
    fmt::format_to(fmt::appender(text), format, args...);
    text.push_back('\n');
  }
  // Appends the piece, each of its lines `extra` columns deeper.
  void append(const code_text& piece, int extra);
  std::string_view view() const { return {text.data(), text.size()}; }
  void clear() {
    text.clear();
    starts.clear();
  }

 private:
  void start(int depth) {
    starts.push_back(text.size());
    const auto at = text.size();
    text.resize(at + static_cast<std::size_t>(depth));
    std::fill_n(text.data() + at, depth, ' ');
  }
};

}  // namespace ormelgen_emit

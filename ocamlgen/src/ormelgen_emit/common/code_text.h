// Generated code written as text at its depths from the margin: the one text writer of the
// emitters' functions, where a piece of code can be written again deeper.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <cstring>
#include <span>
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
    char* at = start(depth, line.size() + 1);
    std::memcpy(at, line.data(), line.size());
    at[line.size()] = '\n';
  }
  // A line formatted in place.
  template <class Format, class... Args>
  requires(sizeof...(Args) > 0) void line(int depth, const Format& format, const Args&... args) {
    start(depth, 0);
    fmt::format_to(fmt::appender(text), format, args...);
    text.push_back('\n');
  }
  // A line made of the pieces in turn: no format to read where most of a line is names.
  template <class... Pieces>
  requires(sizeof...(Pieces) > 1) void line_of(int depth, const Pieces&... pieces) {
    const std::string_view views[] = {std::string_view(pieces)...};
    std::size_t bytes = 1;
    for (const auto v : views) bytes += v.size();
    char* at = start(depth, bytes);
    for (const auto v : views) {
      std::memcpy(at, v.data(), v.size());
      at += v.size();
    }
    *at = '\n';
  }
  // Each line of the text (whole lines, indented from the depth; the last one's newline may be
  // missing).
  void lines(int depth, std::string_view text);
  // Appends the piece, each of its lines `extra` columns deeper.
  void append(const code_text& piece, int extra);
  // The number of lines written so far: where a piece that is to be written again begins.
  std::size_t line_count() const { return starts.size(); }
  // Writes again the lines from `first` up to `last` (line counts), each `extra` columns
  // deeper: code needed twice is made once, in its first place.
  void repeat(std::size_t first, std::size_t last, int extra);
  std::string_view view() const { return {text.data(), text.size()}; }
  void clear() {
    text.clear();
    starts.clear();
  }

 private:
  // Copies base[from, end) into the text from offset `to` (sized for it already), `blanks`
  // deeper at each of the line starts `at` (offsets into base).
  void copy_lines(const char* base, std::size_t from, std::span<const std::size_t> at,
                  std::size_t end, std::size_t blanks, std::size_t to);
  // Starts a line at the depth, with room for `bytes` more after its indentation: where they go.
  // Every line of every function starts here: its common path makes no call.
  char* start(int depth, std::size_t bytes) {
    const auto at = text.size();
    const auto blanks = static_cast<std::size_t>(depth);
    const auto end = at + blanks + bytes;
    if (end + blank_block > text.capacity() || starts.size() == starts.capacity()) [[unlikely]]
      grow(end);
    starts.push_back(at);
    text.resize(end);
    char* p = text.data() + at;
    fill_blanks(p, blanks);
    return p + blanks;
  }
  // Makes room for a text of `size` bytes, the blanks that may be written past it and one more
  // line start.
  void grow(std::size_t size);
  // Writes `count` blanks, a whole block of them first: what is written after the blanks covers
  // the excess, for which the text always has room (`grow`). Nearly all indentation fits the
  // block, which a call to memset would cost several times over.
  static constexpr std::size_t blank_block = 32;
  static void fill_blanks(char* at, std::size_t count) {
    std::memcpy(at, blank_text, blank_block);
    if (count > blank_block) [[unlikely]]
      fill_more_blanks(at, count);
  }
  static void fill_more_blanks(char* at, std::size_t count);
  static constexpr char blank_text[blank_block + 1] = "                                ";
};

}  // namespace ormelgen_emit

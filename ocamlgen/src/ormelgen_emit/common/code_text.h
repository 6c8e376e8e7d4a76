// Generated code written as text from templates: raw string literals whose `$name$` holes take
// names or nested code, each nested piece indented at its hole by the writer itself.
#pragma once

#include <fmt/format.h>

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ormelgen_emit/common/code_template.h"

namespace ormelgen_emit {

// An integer that a hole writes in decimal, of at most 64 bits. A character or a truth value is
// no number: one given to a hole is a mistake.
template <class N>
concept hole_number = std::integral<N> && sizeof(N) <= sizeof(std::uint64_t) &&
                      !std::same_as<N, bool> && !std::same_as<N, char> &&
                      !std::same_as<N, wchar_t> && !std::same_as<N, char8_t> &&
                      !std::same_as<N, char16_t> && !std::same_as<N, char32_t>;

// Each line at its depth. The start of each line is kept, so that a piece can be written again
// deeper: a newline inside a line (from a text of the schema) is no line start and, as in a
// layout tree, nothing is indented after it.
struct code_text {
  fmt::memory_buffer text;
  std::vector<std::size_t> starts;
  // The column at which the lines of the next template start.
  int indent = 0;
  // The blanks before every line, past its depth: a piece written at the depth where it is
  // placed goes there whole, not line by line (`append`). Kept by `clear`.
  int margin = 0;

  // What fills a hole: text, written as it stands, a number's digits, a piece of code that the
  // function writes (through this writer) at the hole's column, or code written already into
  // another writer (at no indentation), copied at the hole's column: code made once and written
  // in two places, or made before what precedes it. The function is called while the hole is
  // filled: it must outlive the call of `emit` only.
  class hole {
   public:
    hole(hole_name name, std::string_view text) : name_(name), text_(text) {}
    hole(hole_name name, const std::string& text) : hole(name, std::string_view(text)) {}
    hole(hole_name name, const char* text) : hole(name, std::string_view(text)) {}
    // The digits are kept in the hole, which its text points to: a hole is never copied.
    template <hole_number N>
    hole(hole_name name, N number) : name_(name) {
      const auto end = std::to_chars(digits_, digits_ + sizeof digits_, number).ptr;
      text_ = {digits_, static_cast<std::size_t>(end - digits_)};
    }
    hole(const hole&) = delete;
    hole& operator=(const hole&) = delete;
    template <class F>
    requires std::is_invocable_r_v<void, F&> hole(hole_name name, F&& write)
        : name_(name),
          code_(const_cast<void*>(static_cast<const void*>(&write))),
          call_([](void* f) { (*static_cast<std::remove_reference_t<F>*>(f))(); }) {}
    hole(hole_name name, const code_text& written) : name_(name), written_(&written) {}

   private:
    friend struct code_text;
    hole_name name_;
    std::string_view text_;
    void* code_ = nullptr;
    void (*call_)(void*) = nullptr;
    const code_text* written_ = nullptr;
    // A number's digits, with its sign: 20 characters at most.
    char digits_[20];
  };

  // Writes the template at the current indentation, its holes filled. A hole of code stands
  // alone on its line. A line whose holes all came out empty, with nothing else on it, is left
  // out: that is how a template says "maybe".
  void emit(const code_template& tmpl, std::initializer_list<hole> holes = {});

  void line(int depth, std::string_view line) { *put(start(depth, line.size() + 1), line) = '\n'; }
  // Appends text made elsewhere as it stands, lines whose starts are not kept.
  void append_text(std::string_view more) {
    const auto at = text.size();
    grow(at + more.size(), 0);
    text.resize(at + more.size());
    put(text.data() + at, more);
  }
  // Appends the piece, each of its lines `extra` columns deeper than the piece's depth: its own
  // margin is part of the depth it was written at.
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
    indent = 0;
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
    const auto blanks = static_cast<std::size_t>(margin + depth);
    const auto end = at + blanks + bytes;
    if (end + blank_block > text.capacity() || starts.size() == starts.capacity()) [[unlikely]]
      grow(end, 1);
    starts.push_back(at);
    text.resize(end);
    char* p = text.data() + at;
    fill_blanks(p, blanks);
    return p + blanks;
  }
  // Makes room for a text of `size` bytes, the blanks that may be written past it and `lines`
  // more line starts, doubling at least so that appending stays linear.
  void grow(std::size_t size, std::size_t lines);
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
  // Copies a line of this text or of a piece, which both have a block's room past their ends,
  // to `at` and returns where it ends. Most lines are short: one block moves them whole, read
  // before it is written, since a text may repeat its own lines. Every line of a nested piece
  // passes here, which a call to memcpy would cost several times over.
  static char* copy_line(char* at, const char* line, std::size_t size) {
    if (size > blank_block) [[unlikely]]
      return put(at, {line, size});
    char block[blank_block];
    std::memcpy(block, line, blank_block);
    std::memcpy(at, block, blank_block);
    return at + size;
  }
  // Copies the text to `at` and returns where it ends. Every piece of every line passes here,
  // nearly all of them short: those are moved as two fixed-size copies that may overlap, which
  // read nothing past the text (it may end its storage), where a call to memcpy would cost
  // several times over. An empty text may have no storage, which memcpy must not be given.
  static char* put(char* at, std::string_view text) {
    const char* from = text.data();
    const std::size_t size = text.size();
    if (size >= 16) {
      if (size > blank_block) [[unlikely]]
        std::memcpy(at, from, size);
      else
        copy_ends<16>(at, from, size);
    } else if (size >= 8) {
      copy_ends<8>(at, from, size);
    } else if (size >= 4) {
      copy_ends<4>(at, from, size);
    } else if (size > 0) {
      at[0] = from[0];
      at[size / 2] = from[size / 2];
      at[size - 1] = from[size - 1];
    }
    return at + size;
  }
  // Copies `size` bytes, from N to 2N of them, as their first N and their last N.
  template <std::size_t N>
  static void copy_ends(char* at, const char* from, std::size_t size) {
    char head[N], tail[N];
    std::memcpy(head, from, N);
    std::memcpy(tail, from + size - N, N);
    std::memcpy(at, head, N);
    std::memcpy(at + size - N, tail, N);
  }
  static constexpr char blank_text[blank_block + 1] = "                                ";
};

}  // namespace ormelgen_emit

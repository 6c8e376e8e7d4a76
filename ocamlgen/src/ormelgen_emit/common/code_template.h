// Code templates read when the program is compiled: `R"(...)"_code` is the template's lines, each
// cut into fixed text and `$name$` holes once and for all, so that writing it reads no text and
// a malformed template does not compile.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ormelgen_emit {

// What stops the compiler on a malformed template: a call, while the template is read, to the
// one of these that names the fault. They are not constexpr, and g++ and clang print the name:
//   g++:   error: call to non-'constexpr' function
//          'void ormelgen_emit::malformed_code_template::a_hole_is_not_closed()'
//   clang: note: non-constexpr function 'a_hole_is_not_closed' cannot be used in a constant
//          expression
// The limits in the names are hole_name::max_size and code_template::max_pieces.
namespace malformed_code_template {
void a_hole_is_not_closed();
void a_hole_name_is_empty();
void a_hole_name_is_longer_than_16_characters();
void a_line_has_more_than_32_pieces();
}  // namespace malformed_code_template

// A hole's name, of at most 16 characters, packed in two integers: every line of every
// template looks its holes up by name, and such names compare without a call.
class hole_name {
 public:
  static constexpr std::size_t max_size = 16;
  // A name in the code: one that does not fit does not compile.
  consteval hole_name(const char* name) : hole_name(std::string_view(name), nullptr) {
    check(name);
  }
  // Packs the first characters of the name, as many as fit.
  constexpr hole_name(std::string_view name, std::nullptr_t) {
    for (std::size_t i = 0; i < name.size() && i < max_size; ++i)
      (i < 8 ? low_ : high_) |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (i % 8));
  }
  static constexpr void check(std::string_view name) {
    if (name.empty()) malformed_code_template::a_hole_name_is_empty();
    if (name.size() > max_size) malformed_code_template::a_hole_name_is_longer_than_16_characters();
  }
  bool operator==(const hole_name&) const = default;
  std::string text() const {
    std::string name;
    for (std::size_t i = 0; i < max_size; ++i)
      if (const auto c = static_cast<char>((i < 8 ? low_ : high_) >> (8 * (i % 8)))) name += c;
    return name;
  }

 private:
  std::uint64_t low_ = 0, high_ = 0;
};

// A template's lines, each cut into pieces of fixed text and holes.
struct code_template {
  struct piece {
    // The fixed text, or the hole's name.
    std::string_view text;
    bool hole = false;
    hole_name name{{}, nullptr};
  };
  struct line {
    // The line's column within the template, past the indentation that its lines share.
    int column = 0;
    // Its pieces; a blank line has none.
    std::size_t first = 0, count = 0;
    // Whether something other than blanks and holes stands on it.
    bool fixed_text = false;
    // Whether it is one hole and nothing else: a hole that may take code.
    bool hole_alone = false;
  };
  std::span<const line> lines;
  std::span<const piece> pieces;
  // The most pieces a line may have, so that a line is filled without allocating.
  static constexpr std::size_t max_pieces = 32;
};

namespace code_templates {

// Where `c` is in `s` from `from` on (npos if nowhere), the first or the last. Not the
// searches of std::string_view: their test of the pointer found is not a constant expression
// where null pointers are checked (-fsanitize=null).
constexpr std::size_t find(std::string_view s, char c, std::size_t from = 0) {
  for (std::size_t i = from; i < s.size(); ++i)
    if (s[i] == c) return i;
  return std::string_view::npos;
}
constexpr std::size_t find_last(std::string_view s, char c) {
  for (std::size_t i = s.size(); i > 0; --i)
    if (s[i - 1] == c) return i - 1;
  return std::string_view::npos;
}

constexpr std::size_t blanks_before(std::string_view line) {
  std::size_t blanks = 0;
  while (blanks < line.size() && line[blanks] == ' ') ++blanks;
  return blanks;
}

// Reads a template laid out as the code it writes: a first empty line and the blanks before the
// closing quote are left out, and so is the indentation that all its lines share. Calls
// on_piece(text, hole) for each piece of a line, then on_line(column, fixed_text, hole_alone,
// piece_count). A malformed template stops the compiler, with the reason.
template <class OnLine, class OnPiece>
constexpr void read(std::string_view tmpl, OnLine on_line, OnPiece on_piece) {
  constexpr auto npos = std::string_view::npos;
  if (!tmpl.empty() && tmpl.front() == '\n') tmpl.remove_prefix(1);
  if (const auto last = find_last(tmpl, '\n');
      last != npos && blanks_before(tmpl.substr(last + 1)) == tmpl.size() - last - 1)
    tmpl.remove_suffix(tmpl.size() - last - 1);
  std::size_t shared = npos;
  for (std::string_view rest = tmpl; !rest.empty();) {
    const auto end = std::min(find(rest, '\n'), rest.size());
    const auto line = rest.substr(0, end);
    if (const auto blanks = blanks_before(line); blanks < line.size())
      shared = std::min(shared, blanks);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  while (!tmpl.empty()) {
    const auto end = std::min(find(tmpl, '\n'), tmpl.size());
    const auto blanks = blanks_before(tmpl.substr(0, end));
    const auto text = tmpl.substr(blanks, end - std::min(blanks, end));
    tmpl.remove_prefix(std::min(end + 1, tmpl.size()));
    if (text.empty()) {
      on_line(0, false, false, std::size_t{0});
      continue;
    }
    std::size_t count = 0;
    bool fixed_text = false;
    for (std::string_view rest = text; !rest.empty();) {
      const auto open = find(rest, '$');
      if (const auto fixed = rest.substr(0, open); !fixed.empty()) {
        on_piece(fixed, false);
        ++count;
        fixed_text = fixed_text || blanks_before(fixed) < fixed.size();
      }
      if (open == npos) break;
      const auto close = find(rest, '$', open + 1);
      if (close == npos) return malformed_code_template::a_hole_is_not_closed();
      if (close == open + 1) {
        // `$$` is a dollar sign.
        on_piece(rest.substr(open, 1), false);
        fixed_text = true;
      } else {
        const auto name = rest.substr(open + 1, close - open - 1);
        hole_name::check(name);
        on_piece(name, true);
      }
      ++count;
      rest.remove_prefix(close + 1);
    }
    if (count > code_template::max_pieces)
      return malformed_code_template::a_line_has_more_than_32_pieces();
    // A single piece with no fixed text is a hole.
    on_line(static_cast<int>(blanks - shared), fixed_text, count == 1 && !fixed_text, count);
  }
}

// A string literal as a template argument.
template <std::size_t N>
struct literal {
  char chars[N];
  consteval literal(const char (&text)[N]) { std::copy_n(text, N, chars); }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

struct sizes {
  std::size_t lines = 0, pieces = 0;
};

consteval sizes size_of(std::string_view tmpl) {
  sizes s;
  const auto on_line = [&](int, bool, bool, std::size_t) { ++s.lines; };
  const auto on_piece = [&](std::string_view, bool) { ++s.pieces; };
  read(tmpl, on_line, on_piece);
  return s;
}

template <literal S>
struct parsed {
  static constexpr sizes size = size_of(S.view());
  struct tables {
    std::array<code_template::line, size.lines> lines{};
    std::array<code_template::piece, size.pieces> pieces{};
  };
  static constexpr tables value = [] {
    tables t;
    std::size_t line = 0, piece = 0;
    read(
        S.view(),
        [&](int column, bool fixed_text, bool alone, std::size_t count) {
          t.lines[line++] = {column, piece - count, count, fixed_text, alone};
        },
        [&](std::string_view text, bool hole) {
          t.pieces[piece++] = {text, hole, hole_name(hole ? text : std::string_view(), nullptr)};
        });
    return t;
  }();
};

}  // namespace code_templates

template <code_templates::literal S>
constexpr code_template operator""_code() {
  return {code_templates::parsed<S>::value.lines, code_templates::parsed<S>::value.pieces};
}

}  // namespace ormelgen_emit

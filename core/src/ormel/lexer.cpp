#include "ormel/lexer.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include "ormel/quote.h"

namespace ormel::lexer {

namespace {

using parser::token_kind;

// Byte classes, on unsigned bytes and independent of the locale: one table look-up per byte.
enum byte_class : std::uint8_t {
  lower = 1,
  upper = 2,
  digit = 4,
  underscore = 8,
  quote_mark = 16,
  blank = 32,
  plain = 64,        // a byte that a string literal adds unchanged
  in_comment = 128,  // a byte that a comment skips without looking further
  ident = lower | upper | digit | underscore | quote_mark,
};

constexpr std::array<std::uint8_t, 256> byte_classes = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t k = 0;
    if (c >= 'a' && c <= 'z') k |= lower;
    if (c >= 'A' && c <= 'Z') k |= upper;
    if (c >= '0' && c <= '9') k |= digit;
    if (c == '_') k |= underscore;
    if (c == '\'') k |= quote_mark;
    if (c == ' ' || c == '\t') k |= blank;
    if (c != '"' && c != '\'' && c != '\\' && c != '\n') k |= plain;
    if (c != '*' && c != '(' && c != '"' && c != '\n' && c != '\r') k |= in_comment;
    classes[static_cast<std::size_t>(c)] = k;
  }
  return classes;
}();

bool is(std::uint8_t classes, unsigned char c) { return (byte_classes[c] & classes) != 0; }
bool is_lower(unsigned char c) { return is(lower, c); }
bool is_digit(unsigned char c) { return is(digit, c); }
bool is_ident(unsigned char c) { return is(ident, c); }

int hex_value(unsigned char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the input holds a byte at `offset` (at or after the reading offset), reading
// more of a stream when the bytes held end before it.
bool has(lexbuf& lb, std::size_t offset) {
  while (offset - lb.base >= lb.text.size())
    if (!refill(lb)) return false;
  return true;
}

// The end of the run of bytes of the given classes that starts at `offset`.
std::size_t run_end(lexbuf& lb, std::size_t offset, std::uint8_t classes) {
  for (;;) {
    const auto* held = reinterpret_cast<const unsigned char*>(lb.text.data());
    const std::size_t size = lb.text.size();
    std::size_t i = offset - lb.base;
    while (i < size && is(classes, held[i])) ++i;
    offset = lb.base + i;
    if (i < size || !refill(lb)) return offset;
  }
}

// The byte at `offset`, 0 past the end: no class and no expected byte below is 0, so a
// look past the end never matches.
unsigned char at(lexbuf& lb, std::size_t offset) {
  return has(lb, offset) ? static_cast<unsigned char>(lb.text[offset - lb.base]) : 0;
}

// The held bytes from the reading offset on.
const char* current(const lexbuf& lb) { return lb.text.data() + (lb.pos - lb.base); }

// The largest offset and line number that a position holds.
constexpr std::int64_t max_position = std::numeric_limits<std::int32_t>::max();

// Records a match of `length` bytes at the reading offset. A match ending beyond the offsets
// that positions hold fails, located at its start.
[[noreturn]] void too_large(const lexbuf& lb) {
  lexing_error(lb, fmt::format("Schema larger than {} bytes", max_position));
}

// Both positions keep the file name that init_fname gave them: a match moves their numbers
// only, and never touches the count of the name's users.
inline void set_numbers(ast::position& p, std::int32_t lnum, std::int32_t bol,
                        std::int32_t cnum) {
  p.pos_lnum = lnum;
  p.pos_bol = bol;
  p.pos_cnum = cnum;
}

inline void matched(lexbuf& lb, std::size_t length) {
  const auto& curr = lb.lex_curr_p;
  set_numbers(lb.lex_start_p, curr.pos_lnum, curr.pos_bol, curr.pos_cnum);
  if (lb.pos + length > static_cast<std::size_t>(max_position)) too_large(lb);
  lb.pos += length;
  lb.lex_curr_p.pos_cnum = static_cast<std::int32_t>(lb.pos);
}

// Line numbers are 32 bits wide, like offsets; the first one is given by the caller.
void check_line_number(std::int64_t lnum) {
  if (lnum < std::numeric_limits<std::int32_t>::min() || lnum > max_position) {
    ast::error(fmt::format("Line number {} out of range", lnum));
  }
}

// Length of the lowercase identifier at `offset`, 0 when there is none.
std::size_t lowercase_length(lexbuf& lb, std::size_t offset) {
  std::size_t end = offset;
  if (is_lower(at(lb, end))) {
    end += 1;
  } else if (at(lb, end) == '_' && is_ident(at(lb, end + 1))) {
    end += 2;
  } else {
    return 0;
  }
  return run_end(lb, end, ident) - offset;
}

// Length of a line break (LF or CR LF) at `offset`, 0 when there is none.
std::size_t line_break_length(lexbuf& lb, std::size_t offset) {
  if (at(lb, offset) == '\n') return 1;
  if (at(lb, offset) == '\r' && at(lb, offset + 1) == '\n') return 2;
  return 0;
}

token_kind simple(lexbuf& lb, token_kind kind, std::size_t length = 1) {
  matched(lb, length);
  return kind;
}

token_kind word(lexbuf& lb, token_kind kind, std::size_t skip, std::size_t length,
                std::string_view& text) {
  text = std::string_view(current(lb) + skip, length - skip);
  matched(lb, length);
  return kind;
}

// The keyword that a lowercase name is, LIDENT for any other name. The keywords differ in
// length, so one comparison decides. Forced inline: quick_token asks it of nearly every name
// read, where a call would cost more than the test.
[[gnu::always_inline]] inline token_kind lowercase_kind(std::string_view name) {
  switch (name.size()) {
    case 2:
      return name == "of" ? token_kind::OF : token_kind::LIDENT;
    case 4:
      return name == "type" ? token_kind::TYPE : token_kind::LIDENT;
    case 7:
      return name == "inherit" ? token_kind::INHERIT : token_kind::LIDENT;
    default:
      return token_kind::LIDENT;
  }
}

token_kind lowercase_word(lexbuf& lb, std::size_t length, std::string_view& text) {
  const token_kind kind = lowercase_kind(std::string_view(current(lb), length));
  if (kind != token_kind::LIDENT) return simple(lb, kind, length);
  return word(lb, token_kind::LIDENT, 0, length, text);
}

[[noreturn]] void illegal_character(lexbuf& lb) {
  const char c = *current(lb);
  matched(lb, 1);
  lexing_error(lb, "Illegal character " + quote(std::string_view(&c, 1)));
}

// What the byte at the start of a token, or of text skipped between tokens, opens.
enum class opening : std::uint8_t {
  other,
  punctuation,  // a token of its own
  paren,
  lower,
  underscore,
  upper,
  quote,
  double_quote,
  line_feed,
  carriage_return,
  blank,
};

struct start {
  opening what = opening::other;
  token_kind kind = token_kind::EOF_;  // the token of a punctuation byte
};

constexpr std::array<start, 256> starts = [] {
  std::array<start, 256> table{};
  const std::pair<char, token_kind> punctuation[] = {
      {')', token_kind::CL_PAREN}, {'[', token_kind::OP_BRACK},  {']', token_kind::CL_BRACK},
      {'{', token_kind::OP_CURL},  {'}', token_kind::CL_CURL},   {'<', token_kind::LT},
      {'>', token_kind::GT},       {';', token_kind::SEMICOLON}, {',', token_kind::COMMA},
      {':', token_kind::COLON},    {'*', token_kind::STAR},      {'|', token_kind::BAR},
      {'=', token_kind::EQ},       {'?', token_kind::QUESTION},  {'~', token_kind::TILDE},
      {'.', token_kind::DOT}};
  const auto at = [&table](char c) -> start& { return table[static_cast<unsigned char>(c)]; };
  for (const auto& [c, kind] : punctuation) at(c) = {opening::punctuation, kind};
  for (char c = 'a'; c <= 'z'; ++c) at(c).what = opening::lower;
  for (char c = 'A'; c <= 'Z'; ++c) at(c).what = opening::upper;
  at('(').what = opening::paren;
  at('_').what = opening::underscore;
  at('\'').what = opening::quote;
  at('"').what = opening::double_quote;
  at('\n').what = opening::line_feed;
  at('\r').what = opening::carriage_return;
  at(' ').what = opening::blank;
  at('\t').what = opening::blank;
  return table;
}();

// The escape after a backslash at the reading offset; false when it is invalid.
bool escape(lexbuf& lb, std::string& buf) {
  const std::size_t p = lb.pos;
  const unsigned char c = at(lb, p + 1);
  switch (c) {
    case '"':
    case '\'':
    case '\\':
      buf += static_cast<char>(c);
      matched(lb, 2);
      return true;
    case 'n':
      buf += '\n';
      matched(lb, 2);
      return true;
    case 'r':
      buf += '\r';
      matched(lb, 2);
      return true;
    case 't':
      buf += '\t';
      matched(lb, 2);
      return true;
    case 'b':
      buf += '\b';
      matched(lb, 2);
      return true;
    default:
      break;
  }
  if (c == 'x' && hex_value(at(lb, p + 2)) >= 0 && hex_value(at(lb, p + 3)) >= 0) {
    buf += static_cast<char>(16 * hex_value(at(lb, p + 2)) + hex_value(at(lb, p + 3)));
    matched(lb, 4);
    return true;
  }
  if (is_digit(c) && is_digit(at(lb, p + 2)) && is_digit(at(lb, p + 3))) {
    const int value = 100 * (c - '0') + 10 * (at(lb, p + 2) - '0') + (at(lb, p + 3) - '0');
    matched(lb, 4);
    if (value > 255) lexing_error(lb, "Invalid escape sequence");
    buf += static_cast<char>(value);
    return true;
  }
  if (const std::size_t br = line_break_length(lb, p + 1)) {
    // A continuation: the break and the next line's indentation vanish.
    matched(lb, run_end(lb, p + 1 + br, blank) - p);
    newline(lb);
    return true;
  }
  return false;
}

// The end of the name whose bytes go on at held[i], the end of the held bytes when they may go
// on beyond them. The held text ends with a 0 byte (a std::string's), which is no name's byte,
// so the scan stops there without a check of its own.
std::size_t name_end(const unsigned char* held, std::size_t i) {
  while (is_ident(held[i])) ++i;
  return i;
}

// The end of the token at held[i] when it is a name, a punctuation byte or a string literal
// that needs no decoding, lying wholly within the held bytes: nearly every token. Sets its kind
// and, for a name or a string, its text. 0 for everything else (the end of the held bytes,
// comments, other strings, line breaks, errors), which the byte-by-byte matching takes.
// Forced inline, though large, into both callers: in token_view, the path of nearly every
// token, a call would be paid per token, and skip_layout shares the code rather than a copy.
[[gnu::always_inline]] inline std::size_t quick_token(const unsigned char* held, std::size_t i,
                                                      std::size_t size, token_kind& kind,
                                                      std::string_view& text) {
  if (i + 2 >= size) return 0;
  const start s = starts[held[i]];
  std::size_t from = i;  // where a name's text begins
  std::size_t end = 0;
  switch (s.what) {
    case opening::punctuation:
      kind = s.kind;
      return i + 1;
    case opening::paren:
      if (held[i + 1] == '*') return 0;
      kind = token_kind::OP_PAREN;
      return i + 1;
    case opening::lower:
      kind = token_kind::LIDENT;
      end = name_end(held, i + 1);
      break;
    case opening::underscore:
      if (!is_ident(held[i + 1])) return 0;
      kind = token_kind::LIDENT;
      end = name_end(held, i + 2);
      break;
    case opening::upper:
      kind = token_kind::UIDENT;
      end = name_end(held, i + 1);
      break;
    case opening::quote:
      if (is_lower(held[i + 1])) {
        end = name_end(held, i + 2);
      } else if (held[i + 1] == '_' && is_ident(held[i + 2])) {
        end = name_end(held, i + 3);
      } else {
        return 0;
      }
      kind = token_kind::TIDENT;
      from = i + 1;
      break;
    case opening::double_quote: {
      // Without escapes, quotes or line breaks, a string literal's bytes are its text.
      std::size_t close = i + 1;
      while (close < size && is(plain, held[close])) ++close;
      if (close == size || held[close] != '"') return 0;
      kind = token_kind::STRING;
      text = std::string_view(reinterpret_cast<const char*>(held) + i + 1, close - i - 1);
      return close + 1;
    }
    default:
      return 0;
  }
  if (end == size) return 0;
  const std::string_view name(reinterpret_cast<const char*>(held) + from, end - from);
  if (kind == token_kind::LIDENT) kind = lowercase_kind(name);
  if (parser::carries_text(kind)) text = name;
  return end;
}

// The end of the blanks and line feeds from `q` on, as matching them one by one would reach
// it: each line feed counted in `lnum`, `line` set just after the last one. It stops at a line
// feed that the line count cannot take, and at the held text's closing 0 byte. Forced inline
// into token_view and skip_layout, as quick_token is.
[[gnu::always_inline]] inline const unsigned char* layout_end(const unsigned char* q,
                                                              std::int32_t& lnum,
                                                              const unsigned char*& line) {
  for (;; ++q) {
    const unsigned char c = *q;
    if (c == ' ' || c == '\t') continue;
    if (c != '\n' || lnum == max_position) return q;
    line = q + 1;
    lnum += 1;
  }
}

// Records a token of `kind` that quick_token took at held offset `i`, ending at `end`, after
// layout that left the line at `lnum`, begun at `bol`: the positions are written once. A string
// literal's match is its closing quote, as in the byte-by-byte matching. Forced inline into
// token_view and skip_layout, as quick_token is.
[[gnu::always_inline]] inline void quick_matched(lexbuf& lb, std::int32_t lnum, std::int32_t bol,
                                                 std::size_t i, std::size_t end,
                                                 token_kind kind) {
  set_numbers(lb.lex_start_p, lnum, bol,
              static_cast<std::int32_t>(lb.base + (kind == token_kind::STRING ? end - 1 : i)));
  lb.pos = lb.base + end;
  set_numbers(lb.lex_curr_p, lnum, bol, static_cast<std::int32_t>(lb.pos));
}

// The end of the comment at held[i] when it lies wholly within the held bytes on one line and
// holds no string, no nested comment and no star before its close: most comments, which then
// change no position but the offset. 0 for any other, which comment() takes.
std::size_t simple_comment_end(const unsigned char* held, std::size_t i, std::size_t size) {
  if (held[i] != '(' || held[i + 1] != '*') return 0;
  std::size_t j = i + 2;
  while (j < size && is(in_comment, held[j])) ++j;
  return j + 1 < size && held[j] == '*' && held[j + 1] == ')' ? j + 2 : 0;
}

// Skips the blanks, line feeds and simple comments at the reading offset in one pass over the
// held bytes, as matching them one by one would: every token's match starts where the last of
// them ends, so only the end is recorded. It stops where a match could fail (a line count at
// its limit, held bytes reaching the largest offset), at a carriage return or another comment,
// always between two of the matches it stands for (a blank run is one), and the one-by-one
// matching goes on from there. Where it stops at a token that quick_token takes, it matches
// that token too and returns true.
bool skip_layout(lexbuf& lb, token_kind& kind, std::string_view& text) {
  std::int32_t lnum = lb.lex_curr_p.pos_lnum, bol = lb.lex_curr_p.pos_bol;
  for (;;) {
    const auto* held = reinterpret_cast<const unsigned char*>(lb.text.data());
    const std::size_t size = lb.text.size();
    if (lb.base + size > static_cast<std::size_t>(max_position)) break;
    std::size_t boundary = lb.pos - lb.base;  // where the last whole match ended
    const unsigned char* line = nullptr;
    const auto i = static_cast<std::size_t>(layout_end(held + boundary, lnum, line) - held);
    if (line != nullptr) {
      boundary = static_cast<std::size_t>(line - held);
      bol = static_cast<std::int32_t>(lb.base + boundary);
    }
    if (i < size) {
      if (const std::size_t end = quick_token(held, i, size, kind, text)) {
        quick_matched(lb, lnum, bol, i, end, kind);
        return true;
      }
      if (const std::size_t end = simple_comment_end(held, i, size)) {
        lb.pos = lb.base + end;
        continue;
      }
      boundary = i;
    }
    lb.pos = lb.base + boundary;
    if (i < size || !refill(lb)) break;
  }
  set_numbers(lb.lex_curr_p, lnum, bol, static_cast<std::int32_t>(lb.pos));
  return false;
}

// Length of the run of bytes at the reading offset that a string adds unchanged.
std::size_t plain_run(lexbuf& lb) { return run_end(lb, lb.pos, plain) - lb.pos; }

}  // namespace

bool refill(lexbuf& lb) {
  // Blocks of the size of a stream buffer's: one read call each.
  constexpr std::size_t block = 65536;
  if (lb.in == nullptr) return false;
  lb.own.erase(0, lb.pos - lb.base);
  lb.base = lb.pos;
  const std::size_t held = lb.own.size();
  lb.own.resize(held + block);
  // A stream reports a failed read as the end of its input; errno tells the two apart.
  errno = 0;
  lb.in->read(lb.own.data() + held, static_cast<std::streamsize>(block));
  const auto got = static_cast<std::size_t>(lb.in->gcount());
  lb.own.resize(held + got);
  lb.text = lb.own;
  if (got < block && (lb.in->bad() || errno != 0))
    throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), lb.source);
  if (got == 0) lb.in = nullptr;
  return got > 0;
}

void init_fname(lexbuf& lb, const std::string& fname, std::int64_t lnum) {
  check_line_number(lnum);
  const ast::file_name shared(fname);
  lb.lex_start_p.pos_fname = shared;
  lb.lex_start_p.pos_lnum = static_cast<std::int32_t>(lnum);
  lb.lex_curr_p.pos_fname = shared;
  lb.lex_curr_p.pos_lnum = static_cast<std::int32_t>(lnum);
}

void newline(lexbuf& lb) {
  if (lb.lex_curr_p.pos_lnum == max_position) lexing_error(lb, "Line number out of range");
  lb.lex_curr_p.pos_lnum += 1;
  lb.lex_curr_p.pos_bol = lb.lex_curr_p.pos_cnum;
}

void lexing_error(const lexbuf& lb, const std::string& message) {
  ast::error(ast::string_of_loc({lb.lex_start_p, lb.lex_curr_p}) + "\n" + message);
}

std::string string(char closing, std::string& buf, lexbuf& lb) {
  string_into(closing, buf, lb);
  return buf;
}

void string_into(char closing, std::string& buf, lexbuf& lb) {
  for (;;) {
    if (!has(lb, lb.pos)) {
      matched(lb, 0);
      lexing_error(lb, "Unterminated string");
    }
    const unsigned char c = at(lb, lb.pos);
    if (c == '"' || c == '\'') {
      matched(lb, 1);
      if (c == static_cast<unsigned char>(closing)) return;
      buf += static_cast<char>(c);
    } else if (c == '\\') {
      if (!escape(lb, buf)) {
        matched(lb, 1);
        lexing_error(lb, "Invalid escape sequence");
      }
    } else if (c == '\n') {
      buf += '\n';
      matched(lb, 1);
      newline(lb);
    } else {
      const std::size_t run = plain_run(lb);
      buf.append(current(lb), run);
      matched(lb, run);
    }
  }
}

void comment(std::int64_t depth, lexbuf& lb) {
  for (;;) {
    if (!has(lb, lb.pos)) {
      matched(lb, 0);
      lexing_error(lb, "Unterminated comment");
    }
    const unsigned char c = at(lb, lb.pos);
    const unsigned char next = at(lb, lb.pos + 1);
    if (c == '*' && next == ')') {
      matched(lb, 2);
      if (--depth == 0) return;
    } else if (c == '(' && next == '*') {
      matched(lb, 2);
      ++depth;
    } else if (c == '"') {
      matched(lb, 1);
      std::string discarded;
      string('"', discarded, lb);
    } else if (const std::size_t br = line_break_length(lb, lb.pos)) {
      matched(lb, br);
      newline(lb);
    } else {
      // The bytes that need no look are matched as one, but never past the largest offset:
      // there the byte that crosses it fails, as it would alone.
      const std::size_t end =
          std::min(run_end(lb, lb.pos + 1, in_comment), static_cast<std::size_t>(max_position));
      matched(lb, std::max(end, lb.pos + 1) - lb.pos);
    }
  }
}

parser::token token(lexbuf& lb) {
  parser::token t;
  std::string_view text;
  t.kind = token_view(lb, t.text, text);
  if (text.data() != t.text.data()) t.text.assign(text);
  return t;
}

namespace {

// Every token that the quick path of token_view does not take; out of line, so that the quick
// path's frame stays small.
[[gnu::noinline]] token_kind byte_by_byte(lexbuf& lb, std::string& buf, std::string_view& text) {
  for (;;) {
    token_kind kind;
    if (skip_layout(lb, kind, text)) return kind;
    if (!has(lb, lb.pos)) return simple(lb, token_kind::EOF_, 0);
    const auto c = static_cast<unsigned char>(*current(lb));
    const start s = starts[c];
    switch (s.what) {
      case opening::punctuation:
        return simple(lb, s.kind);
      case opening::paren:
        if (at(lb, lb.pos + 1) != '*') return simple(lb, token_kind::OP_PAREN);
        matched(lb, 2);
        comment(1, lb);
        continue;
      case opening::lower:
      case opening::underscore:
        if (const std::size_t n = lowercase_length(lb, lb.pos)) return lowercase_word(lb, n, text);
        break;
      case opening::upper:
        return word(lb, token_kind::UIDENT, 0, run_end(lb, lb.pos + 1, ident) - lb.pos, text);
      case opening::quote:
        if (const std::size_t n = lowercase_length(lb, lb.pos + 1)) {
          return word(lb, token_kind::TIDENT, 1, n + 1, text);
        }
        [[fallthrough]];
      case opening::double_quote:
        matched(lb, 1);
        buf.clear();
        string_into(static_cast<char>(c), buf, lb);
        text = buf;
        return token_kind::STRING;
      case opening::line_feed:
      case opening::carriage_return:
        if (const std::size_t br = line_break_length(lb, lb.pos)) {
          matched(lb, br);
          newline(lb);
          continue;
        }
        break;
      case opening::blank:
        matched(lb, run_end(lb, lb.pos + 1, blank) - lb.pos);
        continue;
      case opening::other:
        break;
    }
    illegal_character(lb);
  }
}

}  // namespace

// The quick path: the layout and the token after it, when both lie within the held bytes and
// quick_token takes the token (nearly every time). Anything else is left as it was to
// byte_by_byte, which skips the layout again on its own.
token_kind token_view(lexbuf& lb, std::string& buf, std::string_view& text) {
  const auto* held = reinterpret_cast<const unsigned char*>(lb.text.data());
  const std::size_t size = lb.text.size();
  if (lb.base + size <= static_cast<std::size_t>(max_position)) {
    std::int32_t lnum = lb.lex_curr_p.pos_lnum;
    const unsigned char* line = nullptr;
    const auto i =
        static_cast<std::size_t>(layout_end(held + (lb.pos - lb.base), lnum, line) - held);
    token_kind kind;
    if (const std::size_t end = quick_token(held, i, size, kind, text)) {
      const auto bol = line != nullptr ? static_cast<std::int32_t>(lb.base + (line - held))
                                       : lb.lex_curr_p.pos_bol;
      quick_matched(lb, lnum, bol, i, end, kind);
      return kind;
    }
  }
  return byte_by_byte(lb, buf, text);
}

}  // namespace ormel::lexer

// The schema lexer: bytes in, tokens out, with the line count and the positions that
// locate every token and every lexical error.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "ormel/ast.h"
#include "ormel/token.h"

namespace ormel::lexer {

// The input, held whole (a text) or read block by block from a stream as the lexer needs it,
// with the positions of the text matched last: `lex_start_p` where it begins, `lex_curr_p`
// where it ends. A stream's bytes before the current match are dropped at each refill, so an
// endless input stops at its first error instead of filling memory.
struct lexbuf {
  explicit lexbuf(std::string input) : own(std::move(input)), text(own) {}
  // Reads `in`, which must outlive the buffer; a read error is a std::system_error that
  // names `source`.
  lexbuf(std::istream& in, std::string source) : text(own), in(&in), source(std::move(source)) {}
  // Reads `whole`, which must outlive the buffer and be followed by a 0 byte, from `start` on
  // (its offset and line): a part of a text lexed on its own, with the positions that lexing
  // the whole gives there.
  lexbuf(std::string_view whole, const ast::position& start)
      : text(whole),
        pos(static_cast<std::size_t>(start.pos_cnum)),
        lex_start_p(start),
        lex_curr_p(start) {}
  lexbuf(const lexbuf&) = delete;
  lexbuf& operator=(const lexbuf&) = delete;

  std::string own;  // the bytes read or given, unless the buffer reads another's text
  // The bytes held, from input offset `base`; a 0 byte follows them (a std::string's).
  std::string_view text;
  std::size_t base = 0;
  std::size_t pos = 0;         // reading offset in the input
  std::istream* in = nullptr;  // where more bytes come from; none for a text
  std::string source;
  ast::position lex_start_p{"", 1, 0, 0};
  ast::position lex_curr_p{"", 1, 0, 0};
};

// Reads the next block of the stream into the buffer, dropping the bytes before the reading
// offset; false at the end of the input.
bool refill(lexbuf& lb);

// Sets the file name and line number of both positions; called once before the first token.
// Every position read from the buffer shares the one copy of the name made here.
void init_fname(lexbuf& lb, const std::string& fname, std::int64_t lnum);

// The next token; EOF_ again on every call after the end of input. On return the positions
// span the token (a string literal: its closing quote only). Fails with Ormel_error.
parser::token token(lexbuf& lb);

// The same as `token`, for a parser that reads a token's text before it asks for the next one:
// returns the kind, and sets `text` for the kinds that carry one (leaving it unchanged
// otherwise). A name's text, and a string literal's when it holds no escape, quote or line
// break, is seen where it stands in the buffer, until the next call; only the decoded bytes of
// other string literals are written, into `buf`.
parser::token_kind token_view(lexbuf& lb, std::string& buf, std::string_view& text);

// The rest of a string literal whose opening quote was just matched: appends the decoded bytes
// to `buf` and returns its contents once `closing` (a double or single quote) is read.
std::string string(char closing, std::string& buf, lexbuf& lb);
// The same, leaving the decoded bytes in `buf` only.
void string_into(char closing, std::string& buf, lexbuf& lb);

// Skips the rest of a comment whose opener was just matched; `depth` levels are still open.
void comment(std::int64_t depth, lexbuf& lb);

// Counts a line break that ends where the text matched last ends.
void newline(lexbuf& lb);

// Fails with the location of the text matched last, "\n" and the message.
[[noreturn]] void lexing_error(const lexbuf& lb, const std::string& message);

}  // namespace ormel::lexer

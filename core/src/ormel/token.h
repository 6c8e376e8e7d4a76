// The tokens of the schema language: made by the lexer, consumed by the parser.
// Kept apart so that lexer.h and parser.h can both include it.
#pragma once

#include <string>

namespace ormel::parser {

// The 21 kinds without a payload come first, then the four that carry text.
// EOF_ has a trailing underscore because EOF is a C library macro.
enum class token_kind {
  TYPE,
  TILDE,
  STAR,
  SEMICOLON,
  QUESTION,
  OP_PAREN,
  OP_CURL,
  OP_BRACK,
  OF,
  LT,
  INHERIT,
  GT,
  EQ,
  EOF_,
  DOT,
  COMMA,
  COLON,
  CL_PAREN,
  CL_CURL,
  CL_BRACK,
  BAR,
  UIDENT,  // a capitalised name
  TIDENT,  // a type variable, without its quote
  STRING,  // the decoded bytes of a string literal
  LIDENT,  // a lowercase name
};

// Whether a token of this kind carries text: the last four kinds.
constexpr bool carries_text(token_kind k) { return k >= token_kind::UIDENT; }

// The parser switches on the kind; only the last four kinds use `text`.
struct token {
  token_kind kind = token_kind::EOF_;
  std::string text;
  bool operator==(const token&) const = default;
};

}  // namespace ormel::parser

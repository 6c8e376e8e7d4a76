#include "ormel/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ormel::lexer::lexbuf;
using ormel::parser::token_kind;

std::string kind_name(token_kind k) {
  static const char* const names[] = {"TYPE",     "TILDE",   "STAR",     "SEMICOLON", "QUESTION",
                                      "OP_PAREN", "OP_CURL", "OP_BRACK", "OF",        "LT",
                                      "INHERIT",  "GT",      "EQ",       "EOF",       "DOT",
                                      "COMMA",    "COLON",   "CL_PAREN", "CL_CURL",   "CL_BRACK",
                                      "BAR",      "UIDENT",  "TIDENT",   "STRING",    "LIDENT"};
  return names[static_cast<int>(k)];
}

// Every token up to EOF, each written as its kind and, for the four named kinds, its text.
std::vector<std::string> lex_all(const std::string& input) {
  lexbuf lb(input);
  std::vector<std::string> out;
  for (;;) {
    const auto t = ormel::lexer::token(lb);
    if (t.kind == token_kind::EOF_) return out;
    const bool named = t.kind >= token_kind::UIDENT;
    out.push_back(kind_name(t.kind) + (named ? " " + t.text : ""));
  }
}

std::string span(const lexbuf& lb) {
  return ormel::ast::string_of_loc({lb.lex_start_p, lb.lex_curr_p});
}

using tokens = std::vector<std::string>;

TEST(Lexer, Tokens) {
  const struct {
    std::string in;
    tokens out;
  } cases[] = {
      {"", {}},
      {" \t\r\n\n(* c *) (* (* nested *) *)", {}},
      {"()[]{}<>;,:*|=?~.",
       {"OP_PAREN", "CL_PAREN", "OP_BRACK", "CL_BRACK", "OP_CURL", "CL_CURL", "LT", "GT",
        "SEMICOLON", "COMMA", "COLON", "STAR", "BAR", "EQ", "QUESTION", "TILDE", "DOT"}},
      {"type of inherit", {"TYPE", "OF", "INHERIT"}},
      {"types type_ typeof of' inherit2 Type",
       {"LIDENT types", "LIDENT type_", "LIDENT typeof", "LIDENT of'", "LIDENT inherit2",
        "UIDENT Type"}},
      {"_x __ x'y' A_1'", {"LIDENT _x", "LIDENT __", "LIDENT x'y'", "UIDENT A_1'"}},
      {"'a 'abc' '_' 'Abc' ''", {"TIDENT a", "TIDENT abc'", "TIDENT _'", "STRING Abc", "STRING "}},
      {"'_ x' ' x'", {"STRING _ x", "STRING  x"}},
      {"*) (*)*)", {"STAR", "CL_PAREN"}},
      {R"("it's" 'Say "hi"')", {"STRING it's", "STRING Say \"hi\""}},
      {R"("\x41\066\n\t\r\b\\\"\'")", {"STRING AB\n\t\r\b\\\"'"}},
      {"\"a\\\n  \t b\"", {"STRING ab"}},
      {"\"a\\\r\n b\"", {"STRING ab"}},
      {"\"a\r\nb\"", {"STRING a\r\nb"}},
      {std::string("\"\0\xff\t\"", 5), {std::string("STRING \0\xff\t", 10)}},
      {"(* \"*)\" *) x", {"LIDENT x"}},
      {"(* '*)' x'", {"STRING  x"}},
      {"(* a\rb *)", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(lex_all(c.in), c.out) << c.in;
}

TEST(Lexer, EofRepeatsAtTheEnd) {
  lexbuf lb("x \n");
  EXPECT_EQ(ormel::lexer::token(lb).kind, token_kind::LIDENT);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ormel::lexer::token(lb).kind, token_kind::EOF_);
    EXPECT_EQ(span(lb), R"(File "", line 2, characters 0-0)");
  }
}

TEST(Lexer, TokenLocations) {
  lexbuf lb("type t\r\n  = \"a\\\n   bc\" (* x\n *) Foo");
  ormel::lexer::init_fname(lb, "s.ormel", 10);
  std::vector<std::string> spans;
  for (auto t = ormel::lexer::token(lb);; t = ormel::lexer::token(lb)) {
    spans.push_back(span(lb));
    if (t.kind == token_kind::EOF_) break;
  }
  const std::vector<std::string> expected = {
      R"(File "s.ormel", line 10, characters 0-4)",  // type
      R"(File "s.ormel", line 10, characters 5-6)",  // t
      R"(File "s.ormel", line 11, characters 2-3)",  // =, after CR LF
      R"(File "s.ormel", line 12, characters 2-3)",  // the closing quote, after a continuation
      R"(File "s.ormel", line 13, characters 4-7)",  // Foo, after a comment over two lines
      R"(File "s.ormel", line 13, characters 7-7)",  // EOF
  };
  EXPECT_EQ(spans, expected);
}

TEST(Lexer, ErrorsAndTheirLocations) {
  const struct {
    std::string in, message;
  } cases[] = {
      {"x\n  #", "File \"f\", line 2, characters 2-3\nIllegal character \"#\""},
      {"_", "File \"f\", line 1, characters 0-1\nIllegal character \"_\""},
      {"a 0", "File \"f\", line 1, characters 2-3\nIllegal character \"0\""},
      {"-", "File \"f\", line 1, characters 0-1\nIllegal character \"-\""},
      {"\r", "File \"f\", line 1, characters 0-1\nIllegal character \"\\r\""},
      {"\f", "File \"f\", line 1, characters 0-1\nIllegal character \"\\012\""},
      {"\xc3", "File \"f\", line 1, characters 0-1\nIllegal character \"\\195\""},
      {"\x7f", "File \"f\", line 1, characters 0-1\nIllegal character \"\\127\""},
      {R"(" \x4G")", "File \"f\", line 1, characters 2-3\nInvalid escape sequence"},
      {R"(" \x4")", "File \"f\", line 1, characters 2-3\nInvalid escape sequence"},
      {R"(" \12a")", "File \"f\", line 1, characters 2-3\nInvalid escape sequence"},
      {R"(" \q")", "File \"f\", line 1, characters 2-3\nInvalid escape sequence"},
      {"\" \\\rx\"", "File \"f\", line 1, characters 2-3\nInvalid escape sequence"},
      {R"(" \)", "File \"f\", line 1, characters 2-3\nInvalid escape sequence"},
      {R"(" \256")", "File \"f\", line 1, characters 2-6\nInvalid escape sequence"},
      {"\"ab\ncd", "File \"f\", line 2, characters 2-2\nUnterminated string"},
      {"(* a\n (* b *) c", "File \"f\", line 2, characters 10-10\nUnterminated comment"},
      {"(* \"*) *)", "File \"f\", line 1, characters 9-9\nUnterminated string"},
      {"(* \"\\q\" *)", "File \"f\", line 1, characters 4-5\nInvalid escape sequence"},
  };
  for (const auto& c : cases) {
    lexbuf lb(c.in);
    ormel::lexer::init_fname(lb, "f", 1);
    try {
      while (ormel::lexer::token(lb).kind != token_kind::EOF_) {
      }
      ADD_FAILURE() << "no error for " << c.in;
    } catch (const ormel::ast::Ormel_error& e) {
      EXPECT_EQ(e.what(), c.message) << c.in;
    }
  }
}

}  // namespace

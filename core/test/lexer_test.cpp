/*
 * Runs the lexer over texts and streams and compares the tokens, their locations and the errors.
 * Tokens are pulled one at a time until EOF, and each call leaves its location in the lexbuf,
 * where the tests read it before pulling the next. A file name and first line, where a test needs
 * them, are set before the first token. Streams are held to the same results as texts, with extra
 * checks at block ends, on endless input and on failed reads.
 */
#include "ormel/lexer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

using ormel::lexer::lexbuf;
using ormel::parser::token_kind;

// Indexed by the enumerator's value, so the names must stand in the order in which token_kind
// declares its kinds; a kind added or moved there needs the same change here.
std::string kind_name(token_kind k) {
  static const char* const names[] = {"TYPE",     "TILDE",   "STAR",     "SEMICOLON", "QUESTION",
                                      "OP_PAREN", "OP_CURL", "OP_BRACK", "OF",        "LT",
                                      "INHERIT",  "GT",      "EQ",       "EOF",       "DOT",
                                      "COMMA",    "COLON",   "CL_PAREN", "CL_CURL",   "CL_BRACK",
                                      "BAR",      "UIDENT",  "TIDENT",   "STRING",    "LIDENT"};
  return names[static_cast<int>(k)];
}

// Every token up to EOF, each written as its kind and, for the four named kinds, its text.
std::vector<std::string> lex_all(lexbuf& lb) {
  std::vector<std::string> out;
  for (;;) {
    const auto t = ormel::lexer::token(lb);
    if (t.kind == token_kind::EOF_) return out;
    // Relies on UIDENT, TIDENT, STRING and LIDENT being the last four kinds. The space is added
    // even when the text is empty, so an empty string literal reads as "STRING " with a trailing
    // space.
    const bool named = t.kind >= token_kind::UIDENT;
    out.push_back(kind_name(t.kind) + (named ? " " + t.text : ""));
  }
}

std::vector<std::string> lex_all(const std::string& input) {
  lexbuf lb(input);
  return lex_all(lb);
}

std::string span(const lexbuf& lb) {
  return ormel::ast::string_of_loc({lb.lex_start_p, lb.lex_curr_p});
}

// A stream of one text repeated without end, or failing after its first copy; it counts
// the bytes it hands out.
class repeating : public std::streambuf {
 public:
  repeating(std::string text, bool fails) : text_(std::move(text)), fails_(fails) {}
  std::size_t given = 0;

 protected:
  // Called when the bytes handed out so far are used up. It offers the same text again, pointing
  // into text_, which must not be empty. With fails_ set, the first call still succeeds because
  // given is 0, and the second throws.
  int_type underflow() override {
    if (fails_ && given > 0) throw std::runtime_error("device gone");
    setg(text_.data(), text_.data(), text_.data() + text_.size());
    given += text_.size();
    return traits_type::to_int_type(text_[0]);
  }

 private:
  std::string text_;
  bool fails_;
};

using tokens = std::vector<std::string>;

TEST(Lexer, Tokens) {
  // A quote before a lowercase letter starts a type variable, and later quotes belong to its name:
  // 'abc' is TIDENT abc', while 'Abc' is a string. An underscore needs a further name character,
  // so '_' is a variable and '_ x' a string. Inside comments double quotes protect a "*)" but
  // single quotes do not. "(*)" opens a comment and does not close it. The case with a zero byte
  // gives its lengths, since a plain literal would end there.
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
      {"(**)x(* a*b *) (*) *)y(* a **)z", {"LIDENT x", "LIDENT y", "LIDENT z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lex_all(c.in), c.out) << c.in;
}

// A stream is read block by block; tokens that straddle the end of a block, at any of their
// bytes, lex as they do in a text held whole, with the same positions.
TEST(Lexer, StreamsLexAsTexts) {
  const std::string straddling[] = {
      "lowercase_name'", "Upper_name", "'tvar", "\"a\\x41\\065\\\r\n  b\"", "(* (* \"*)\" *) *)",
      "\r\n\r\n",        "'\"'",       "_x",    "\"a plain string\"",       "(* one line *)"};
  // Must equal the size of the lexer's reads for the test to reach a block's end. The padding runs
  // from size + 1 bytes before that end up to the end itself, so the token first fits with one
  // byte to spare, then is split at each of its bytes, and last starts the next block.
  constexpr std::size_t block = 65536;
  for (const auto& token : straddling) {
    for (std::size_t pad = block - token.size() - 1; pad <= block; ++pad) {
      const std::string text = std::string(pad, ' ') + token + " x";
      std::istringstream in(text);
      lexbuf from_stream(in, "s");
      lexbuf whole(text);
      EXPECT_EQ(lex_all(from_stream), lex_all(whole)) << token << " after " << pad;
      EXPECT_EQ(span(from_stream), span(whole)) << token << " after " << pad;
    }
  }
}

// An endless stream stops at its first error, having read little of it; a stream that
// fails to read is a system error, not an end of input.
TEST(Lexer, StreamsEndAtTheFirstErrorOrFailedRead) {
  repeating endless("type t = int $\n", false);
  std::istream in(&endless);
  lexbuf lb(in, "s");
  EXPECT_THROW(lex_all(lb), ormel::ast::Ormel_error);
  EXPECT_EQ(span(lb), R"(File "", line 1, characters 13-14)");
  // The bound of 1 MiB is 16 blocks of 65536 bytes: room for reading ahead, but a lexer that
  // collected its whole input first would not return at all.
  EXPECT_LE(endless.given, std::size_t{1} << 20);

  repeating failing("type t = int\n", true);
  std::istream broken(&failing);
  lexbuf lb2(broken, "s");
  EXPECT_THROW(lex_all(lb2), std::system_error);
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
  // After a continued line, columns count from the end of the skipped indentation: in "bc" the b
  // is 0 and the c 1, so the closing quote is at 2-3. CR LF counts as one line break.
  lexbuf lb("type t\r\n  = \"a\\\n   bc\" (* x\n *) Foo \"p q\" (* z *) w");
  ormel::lexer::init_fname(lb, "s.ormel", 10);
  std::vector<std::string> spans;
  for (auto t = ormel::lexer::token(lb);; t = ormel::lexer::token(lb)) {
    spans.push_back(span(lb));
    if (t.kind == token_kind::EOF_) break;
  }
  const std::vector<std::string> expected = {
      R"(File "s.ormel", line 10, characters 0-4)",    // type
      R"(File "s.ormel", line 10, characters 5-6)",    // t
      R"(File "s.ormel", line 11, characters 2-3)",    // =, after CR LF
      R"(File "s.ormel", line 12, characters 2-3)",    // the closing quote, after a continuation
      R"(File "s.ormel", line 13, characters 4-7)",    // Foo, after a comment over two lines
      R"(File "s.ormel", line 13, characters 12-13)",  // the closing quote of a plain string
      R"(File "s.ormel", line 13, characters 22-23)",  // w, after a comment on one line
      R"(File "s.ormel", line 13, characters 23-23)",  // EOF
  };
  EXPECT_EQ(spans, expected);
}

TEST(Lexer, ErrorsAndTheirLocations) {
  // A malformed escape is located at its backslash alone, but \256 has a complete form and just
  // exceeds 255, so all four characters, 2-6, are reported. Unterminated strings and comments are
  // located at the end of the input, with no width. Unprintable characters appear in decimal: the
  // byte 0xc3 as \195.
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
      {"x (* a *", "File \"f\", line 1, characters 8-8\nUnterminated comment"},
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

// Positions hold 32-bit numbers: input reaching past them fails where it does instead of
// wrapping round. The fixture starts the input near the largest offset or line number.
TEST(Lexer, PositionsBeyondTheirRange) {
  constexpr std::int64_t max = 2147483647;
  const struct {
    std::int64_t first_offset, first_line;
    std::string message;
  } cases[] = {
      {max - 5, 1, "File \"f\", line 2, characters 0-0\nSchema larger than 2147483647 bytes"},
      {0, max, "File \"f\", line 2147483647, characters 4-5\nLine number out of range"},
      {0, max + 1, "Line number 2147483648 out of range"},
      {0, -max - 2, "Line number -2147483649 out of range"},
  };
  for (const auto& c : cases) {
    lexbuf lb("type\ntt");
    // Moved together, before any token is read, as if that many bytes had gone before.
    lb.base = lb.pos = static_cast<std::size_t>(c.first_offset);
    lb.lex_curr_p.pos_cnum = static_cast<std::int32_t>(c.first_offset);
    try {
      ormel::lexer::init_fname(lb, "f", c.first_line);
      while (ormel::lexer::token(lb).kind != token_kind::EOF_) {
      }
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const ormel::ast::Ormel_error& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  // The largest line number itself is accepted.
  lexbuf lb("type tt");
  // Without a line break in the text the number does not have to grow, so both tokens come
  // through.
  ormel::lexer::init_fname(lb, "f", max);
  EXPECT_EQ(lex_all(lb).size(), 2u);
}

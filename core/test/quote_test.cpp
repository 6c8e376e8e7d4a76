/*
 * Table-driven checks of three quoting functions, comparing whole literals including their
 * delimiters.
 */
#include "ormel/quote.h"

#include <gtest/gtest.h>

namespace {

TEST(Quote, EscapesLikeOcamlStringLiterals) {
  // The explicit length 4 keeps the leading zero byte, which would otherwise end the string.
  // Escapes are decimal with three digits: 0x1f gives \031 and 0xff gives \255.
  const struct {
    std::string in, out;
  } cases[] = {
      {"", R"("")"},
      {"plain.ormel", R"("plain.ormel")"},
      {"a\"b\\c'", R"("a\"b\\c'")"},
      {"\n\t\r\b", R"("\n\t\r\b")"},
      {std::string("\0\x1f\x7f\xff", 4), R"("\000\031\127\255")"},
  };
  for (const auto& c : cases) EXPECT_EQ(ormel::quote(c.in), c.out) << c.in;
}

// The texts of OCaml's %C conversion.
TEST(Quote, CharEscapesLikeOcamlCharLiterals) {
  // Here the single quote is escaped and the double quote is not, the reverse of the string
  // literals above.
  const struct {
    char in;
    std::string out;
  } cases[] = {
      {'a', "'a'"},        {' ', "' '"},          {'\'', R"('\'')"},
      {'\\', R"('\\')"},   {'"', R"('"')"},       {'\n', R"('\n')"},
      {'\0', R"('\000')"}, {'\x7f', R"('\127')"}, {'\xc3', R"('\195')"},
  };
  for (const auto& c : cases) EXPECT_EQ(ormel::quote_char(c.in), c.out) << c.out;
}

// The texts that yojson's string writer gives for the same bytes.
TEST(Quote, JsonStringLiteralsAsYojsonWritesThem) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", R"("")"},
      {"a\"b\\c'/<", R"("a\"b\\c'/<")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0\x1f\x7f", 3), R"("\u0000\u001f\u007f")"},
      {"\xc3\xa9\x80\xff", "\"\xc3\xa9\x80\xff\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ormel::json_string_literal(c.in), c.out) << c.out;
}

}  // namespace

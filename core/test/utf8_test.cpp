#include "ormel/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, SequenceLengthOfTheFirstCharacter) {
  const struct {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"", 0},
      {"a\xff", 1},
      {std::string(1, '\0'), 1},
      {"\xc3\xa9x", 2},
      {"\xe2\x82\xac", 3},
      {"\xef\xbf\xbf", 3},          // U+FFFF
      {"\xf0\x9f\x98\x80", 4},      // U+1F600
      {"\xf4\x8f\xbf\xbf", 4},      // U+10FFFF, the last code point
      {"\x80", 0},                  // a stray continuation byte
      {"\xc3", 0},                  // cut
      {"\xe2\x82", 0},              // cut
      {"\xc3(", 0},                 // no continuation
      {"\xc0\xaf", 0},              // overlong '/'
      {"\xc1\xbf", 0},              // overlong
      {"\xe0\x9f\xbf", 0},          // overlong U+07FF
      {"\xf0\x8f\xbf\xbf", 0},      // overlong U+FFFF
      {"\xed\xa0\x80", 0},          // U+D800, a surrogate
      {"\xed\xbf\xbf", 0},          // U+DFFF
      {"\xed\x9f\xbf", 3},          // U+D7FF, just below
      {"\xf4\x90\x80\x80", 0},      // past U+10FFFF
      {"\xf5\x80\x80\x80", 0},      // past U+10FFFF
      {"\xf8\x88\x80\x80\x80", 0},  // five-byte form
      {"\xff", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ormel::utf8::sequence(c.text), c.length) << c.text;
}

TEST(Utf8, ValidOnlyWhenEveryCharacterIs) {
  EXPECT_TRUE(ormel::utf8::is_valid(""));
  EXPECT_TRUE(ormel::utf8::is_valid("Caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80"));
  EXPECT_FALSE(ormel::utf8::is_valid("\xff"));
  EXPECT_FALSE(ormel::utf8::is_valid("caf\xe9"));
  EXPECT_FALSE(ormel::utf8::is_valid("ok\xc3"));  // cut at the end
  EXPECT_FALSE(ormel::utf8::is_valid("\xed\xb0\x80x"));
}

}  // namespace

#include "ormel/quote.h"

#include <gtest/gtest.h>

namespace {

TEST(Quote, EscapesLikeOcamlStringLiterals) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", R"("")"},
      {"plain.ormel", R"("plain.ormel")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\t\r\b", R"("\n\t\r\b")"},
      {std::string("\0\x1f\x7f\xff", 4), R"("\000\031\127\255")"},
  };
  for (const auto& c : cases) EXPECT_EQ(ormel::quote(c.in), c.out) << c.in;
}

}  // namespace

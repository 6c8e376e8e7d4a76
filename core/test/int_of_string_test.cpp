/*
 * Runs a table of texts through the integer reader, each paired with the number it should give, or
 * with nullopt where the text must be refused.
 */
#include "ormel/int_of_string.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(IntOfString, AcceptsOCamlIntegerSyntaxWithin63Bits) {
  // Decimals must lie between -2^62 and 2^62-1, while hexadecimal may fill all 63 bits, so
  // 0x7fffffffffffffff, with every one of them set, reads as -1.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"12", 12},
      {"+1_000", 1000},
      {"-0x1F", -31},
      {"0o17", 15},
      {"0B101", 5},
      {"0u7", 7},
      {"4611686018427387903", 4611686018427387903},
      {"-4611686018427387904", -4611686018427387904},
      {"4611686018427387904", std::nullopt},
      {"0x7fffffffffffffff", -1},
      {"0x8000000000000000", std::nullopt},
      {"_1", std::nullopt},
      {"1a", std::nullopt},
      {"0x", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ormel::int_of_string_opt(text), value);
  }
}

}  // namespace

// Runs every golden case of the test probe; see golden_case.h for the layout.
#include <gtest/gtest.h>

#include "golden_case.h"

namespace {

TEST(ProbeGolden, EveryCaseMatches) {
  const auto cases = ormel_test::find_golden_cases(ORMEL_GOLDEN_DIR);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.string());
    const auto result = ormel_test::run_probe(ORMEL_PROBE, c);
    const auto expected = ormel_test::read_file(c.expected);
    if (c.expect_failure) {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, expected);
    } else {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.out, expected);
    }
  }
}

}  // namespace

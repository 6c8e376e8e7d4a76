// Golden texts of ormelgen: `golden/<group>/<case>.ormel` run as `ormelgen ARGS` (see
// core/test/golden_case.h for the layout). `scripts/regen-goldens` rewrites the expected texts
// from the current output, so that an intended change shows as a diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "golden_case.h"

namespace {

bool regenerating() { return std::getenv("ORMELGEN_REGEN_GOLDENS") != nullptr; }

TEST(OrmelgenGolden, EveryCaseMatches) {
  const auto cases = ormel_test::find_golden_cases(OG_GOLDEN_DIR);
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.string());
    const auto result = ormel_test::run_probe(ORMELGEN, c);
    const auto& actual = c.expect_failure ? result.err : result.out;
    const int status = c.expect_failure ? 1 : 0;
    if (regenerating() && result.status == status)
      std::ofstream(c.expected, std::ios::binary) << actual;
    EXPECT_EQ(result.status, status) << result.err;
    EXPECT_EQ(actual, ormel_test::read_file(c.expected));
  }
}

}  // namespace

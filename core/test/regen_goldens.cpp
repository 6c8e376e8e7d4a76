// Rewrites the expected text of every golden case from the probe's current output,
// so that an intended change shows up as a diff of the fixture files.
#include <fstream>
#include <iostream>

#include "golden_case.h"

// A case that exits with another status than it expects stops the run, its file unchanged.
int main() {
  for (const auto& c : ormel_test::find_golden_cases(ORMEL_GOLDEN_DIR)) {
    const auto result = ormel_test::run_probe(ORMEL_PROBE, c);
    if (result.status != (c.expect_failure ? 1 : 0)) {
      std::cerr << c.input.string() << ": unexpected status " << result.status << "\n"
                << result.err;
      return 1;
    }
    if (!(std::ofstream(c.expected, std::ios::binary)
          << (c.expect_failure ? result.err : result.out))) {
      std::cerr << c.expected.string() << ": cannot write\n";
      return 1;
    }
  }
}

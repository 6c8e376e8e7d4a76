// Golden files of ormelts: each golden/<case>.ormel is run in a scratch directory and must
// write golden/<case>.ts, or, for fail_<case>.ormel, exit with status 1 and print
// golden/fail_<case>.err. After an intended change, scripts/regen-goldens rewrites the
// expected files from the program's current output.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ts_process.h"

namespace {

using namespace ts_process;

std::vector<fs::path> golden_inputs() {
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(ORMELTS_GOLDEN_DIR))
    if (entry.path().extension() == ".ormel") inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

class Golden : public ::testing::TestWithParam<fs::path> {};

TEST_P(Golden, MatchesExpectedOutput) {
  const auto& input = GetParam();
  const bool failing = input.stem().string().starts_with("fail_");
  const auto expected_path = fs::path(input).replace_extension(failing ? ".err" : ".ts");
  scratch_dir dir("ts_golden_test");
  fs::copy_file(input, dir.path() / input.filename());
  const auto r = run_ormelts(dir.path(), {input.filename().string()});
  const auto output = dir.path() / fs::path(input.filename()).replace_extension(".ts");
  const auto actual = failing ? r.err : fs::exists(output) ? read_file(output) : "";
  const int status = failing ? 1 : 0;
  EXPECT_EQ(r.status, status) << r.err;
  if (std::getenv("ORMELTS_REGEN_GOLDENS") && r.status == status) write_file(expected_path, actual);
  EXPECT_EQ(actual, read_file(expected_path));
  if (failing) {
    EXPECT_FALSE(fs::exists(output));
  }
}

INSTANTIATE_TEST_SUITE_P(Ormelts, Golden, ::testing::ValuesIn(golden_inputs()),
                         [](const auto& info) { return info.param.stem().string(); });

}  // namespace

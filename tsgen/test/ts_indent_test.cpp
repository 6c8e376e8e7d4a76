#include <gtest/gtest.h>

#include <sstream>
#include <system_error>

#include "ormelts/indent.h"
#include "ts_files.h"

namespace ormelts::indent {
namespace {

TEST(Indent, PrintsLinesAtTheirBlockDepth) {
  struct Case {
    const char* what;
    std::vector<t> nodes;
    int offset;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, 0, ""},
      {"nested blocks, empty line without blanks",
       {Block{{Line{"a"}, Block{{Line{"b"}}}, Line{""}, Line{"c"}}}},
       0,
       "  a\n    b\n\n  c\n"},
      {"inline leaves no trace", {Inline{{Line{"a"}}}}, 0, "a\n"},
      {"offset moves every line", {Line{"a"}, Block{{Line{"b"}}}}, 3, "   a\n     b\n"},
      {"newline inside a line restarts at column 0", {Block{{Line{"a\nb"}}}}, 0, "  a\nb\n"},
      {"blank line keeps its blank", {Block{{Line{" "}}}}, 0, "   \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_string(c.nodes, c.offset), c.expected) << c.what;
  EXPECT_EQ(to_string({Block{{Line{"a"}}}}, 0, 4), "    a\n");
}

TEST(Indent, EmptyNodes) {
  EXPECT_TRUE(is_empty_node(Line{""}));
  EXPECT_TRUE(is_empty_node(Block{}));
  EXPECT_TRUE(is_empty_node(Inline{{Line{""}, Block{}}}));
  EXPECT_FALSE(is_empty_node(Line{" "}));
  EXPECT_FALSE(is_empty_node(Inline{{Line{""}, Block{{Line{"x"}}}}}));
}

TEST(Indent, ChannelGetsTheWholeText) {
  std::ostringstream out;
  to_channel(out, {Line{"a"}, Block{{Line{"b"}}}});
  EXPECT_EQ(out.str(), "a\n  b\n");
}

class IndentFile : public ::testing::Test {
 protected:
  ts_files::scratch_dir scratch{"ts_indent_test"};
  const std::filesystem::path& dir = scratch.path();
};

TEST_F(IndentFile, CreatesAndTruncates) {
  const auto path = (dir / "out.ts").string();
  to_file(path, {Line{"a long first text"}, Block{{Line{"b"}}}});
  EXPECT_EQ(ts_files::read_file(path), "a long first text\n  b\n");
  to_file(path, {});
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(ts_files::read_file(path), "");
}

TEST_F(IndentFile, UnwritablePathNamesThePath) {
  const auto path = (dir / "missing" / "out.ts").string();
  try {
    to_file(path, {Line{"a"}});
    FAIL() << "no error";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace ormelts::indent

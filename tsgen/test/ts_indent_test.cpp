/*
 * Pins down the text that an indentation tree prints as and the way a printer puts it into a file.
 * The first tests compare strings built in memory by to_string and to_channel. The file tests then
 * use to_string as the reference for what print followed by commit must leave on disk, and list
 * the directory to catch leftovers. Each of them works in a scratch directory of its own.
 */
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
  // Offset and depth add up: in the offset case "b" sits one block deep, so it gets 3 + 2 = 5
  // blanks, while "a" gets 3.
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
  // The third argument replaces the default step of 2, so one block gives 4 blanks.
  EXPECT_EQ(to_string({Block{{Line{"a"}}}}, 0, 4), "    a\n");
}

TEST(Indent, EmptyNodes) {
  EXPECT_TRUE(is_empty_node(Line{""}));
  EXPECT_TRUE(is_empty_node(Block{}));
  // Emptiness is decided recursively: a node with children is empty when all of them are, however
  // many there are.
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
  // Must stay declared after scratch, since members are initialized in declaration order and this
  // reference is bound to the path inside it.
  const std::filesystem::path& dir = scratch.path();
};

// Writes `nodes` to `path` through a printer.
void print_file(const std::string& path, const std::vector<t>& nodes) {
  file_printer printer(path);
  for (const auto& node : nodes) printer.print(node);
  printer.commit();
}

// Many lines: a text that reaches the file in several pieces.
std::vector<t> long_text() {
  std::vector<t> lines;
  // Each line takes 8 characters plus its digits, so the whole text is 248,890 bytes.
  for (int i = 0; i < 20000; ++i) lines.push_back(Block{{Line{"line " + std::to_string(i)}}});
  return lines;
}

TEST_F(IndentFile, CreatesAndTruncates) {
  const auto path = (dir / "out.ts").string();
  // The order matters: all three texts go to the same path, and the empty one comes last, so any
  // remains of the long text would show.
  for (const auto& nodes : {std::vector<t>{Line{"a long first text"}, Block{{Line{"b"}}}},
                            long_text(), std::vector<t>{}}) {
    print_file(path, nodes);
    EXPECT_EQ(ts_files::read_file(path), to_string(nodes));
  }
  EXPECT_EQ(ts_files::listing(dir), std::vector<std::string>{"out.ts"});
}

// A printer dropped before its commit, after part of its text was written, leaves the file
// as it was and no temporary file.
TEST_F(IndentFile, DroppedPrinterLeavesTheFile) {
  const auto path = (dir / "out.ts").string();
  ts_files::write_file(path, "older\n");
  {
    // The inner scope ends the printer's life before the checks below look at the directory.
    file_printer printer(path);
    for (const auto& node : long_text()) printer.print(node);
  }
  EXPECT_EQ(ts_files::read_file(path), "older\n");
  EXPECT_EQ(ts_files::listing(dir), std::vector<std::string>{"out.ts"});
}

// The failure to write is reported by the commit, not by the printing that met it.
TEST_F(IndentFile, UnwritablePathNamesThePath) {
  const auto path = (dir / "missing" / "out.ts").string();
  for (const auto& nodes : {std::vector<t>{Line{"a"}}, long_text()}) {
    file_printer printer(path);
    // Printing stays outside the try block, so an exception thrown here fails the test instead of
    // passing as the expected one.
    for (const auto& node : nodes) printer.print(node);
    try {
      printer.commit();
      FAIL() << "no error";
    } catch (const std::system_error& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace ormelts::indent

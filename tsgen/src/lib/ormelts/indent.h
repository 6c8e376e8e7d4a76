// The layout tree in which the TypeScript generator builds its output before printing it:
// lines, blocks one level deeper and groups at the same level.
#pragma once

#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace ormelts::indent {

struct t;

// One line of text, written without its line end; a newline inside is copied unindented.
struct Line {
  std::string text;
};
// Nodes printed one indentation level deeper.
struct Block {
  std::vector<t> nodes;
};
// Nodes printed at the same level; it only groups them.
struct Inline {
  std::vector<t> nodes;
};

struct t : std::variant<Line, Block, Inline> {
  using std::variant<Line, Block, Inline>::variant;
};

// True for the empty line and for groups whose children are all empty.
bool is_empty_node(const t& node);

void to_buffer(std::string& buffer, const std::vector<t>& nodes, int offset = 0, int indent = 2);
std::string to_string(const std::vector<t>& nodes, int offset = 0, int indent = 2);
// Writes the whole text in one operation; neither flushes nor closes the stream.
void to_channel(std::ostream& out, const std::vector<t>& nodes, int offset = 0, int indent = 2);
void to_stdout(const std::vector<t>& nodes, int offset = 0, int indent = 2);
// Replaces the file by the nodes' text, whole or not at all (`ormel::output_file`); throws
// std::system_error naming the path when it cannot be written.
void to_file(const std::string& path, const std::vector<t>& nodes, int indent = 2);

}  // namespace ormelts::indent

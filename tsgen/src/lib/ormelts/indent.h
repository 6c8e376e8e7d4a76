// The layout tree in which the TypeScript generator builds its output before printing it:
// lines, blocks one level deeper and groups at the same level.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ormel/output_file.h"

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

// The nodes moved into a vector in their order: a braced list would copy each of them, with
// everything below it.
template <typename... Nodes>
std::vector<t> nodes(Nodes&&... each) {
  std::vector<t> all;
  all.reserve(sizeof...(each));
  (all.emplace_back(std::forward<Nodes>(each)), ...);
  return all;
}

// True for the empty line and for groups whose children are all empty.
bool is_empty_node(const t& node);

void to_buffer(std::string& buffer, const std::vector<t>& nodes, int offset = 0, int indent = 2);
std::string to_string(const std::vector<t>& nodes, int offset = 0, int indent = 2);
// Writes the whole text in one operation; neither flushes nor closes the stream.
void to_channel(std::ostream& out, const std::vector<t>& nodes, int offset = 0, int indent = 2);
void to_stdout(const std::vector<t>& nodes, int offset = 0, int indent = 2);

// The text of one file, printed node by node and handed to the file in pieces as it grows
// (`ormel::output_file::staged_text`): a failure to write it is raised by `commit`, so that an
// error found later while the text is made is still the one reported. The file is replaced by
// the text at `commit`, whole or not at all: a printer dropped before leaves it as it was.
class file_printer {
 public:
  explicit file_printer(std::string path, int indent = 2);
  void print(const t& node);
  // Throws std::system_error naming the path when the file cannot be written.
  void commit();

 private:
  std::string path_;
  int indent_;
  std::optional<ormel::output_file::staged_file> file_;
  ormel::output_file::staged_text text_;
};

}  // namespace ormelts::indent

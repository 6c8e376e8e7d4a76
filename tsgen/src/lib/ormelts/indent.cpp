/*
 * Turns a layout tree into indented text by walking it depth first. The string, stream and stdout
 * functions all build the complete text in memory first, while file_printer renders one node at a
 * time into a staged file that replaces the target only at commit.
 */
#include "ormelts/indent.h"

#include <iostream>

namespace ormelts::indent {

// A group without children counts as empty; the search stops at the first child with text.
bool is_empty_node(const t& node) {
  if (const auto* line = std::get_if<Line>(&node)) return line->text.empty();
  const auto& children = std::holds_alternative<Block>(node) ? std::get<Block>(node).nodes
                                                             : std::get<Inline>(node).nodes;
  for (const auto& child : children)
    if (!is_empty_node(child)) return false;
  return true;
}

namespace {

void print(std::string& buffer, const std::vector<t>& nodes, int level, int indent);

void print_node(std::string& buffer, const t& node, int level, int indent) {
  if (const auto* line = std::get_if<Line>(&node)) {
    // Empty lines carry no indentation, so the output has no trailing blanks.
    if (!line->text.empty()) buffer.append(level, ' ').append(line->text);
    buffer.push_back('\n');
  } else if (const auto* block = std::get_if<Block>(&node)) {
    // Only a Block moves the level: with an indent of 2, a line two blocks deep starts after four
    // spaces.
    print(buffer, block->nodes, level + indent, indent);
  } else {
    print(buffer, std::get<Inline>(node).nodes, level, indent);
  }
}

void print(std::string& buffer, const std::vector<t>& nodes, int level, int indent) {
  for (const auto& node : nodes) print_node(buffer, node, level, indent);
}

}  // namespace

void to_buffer(std::string& buffer, const std::vector<t>& nodes, int offset, int indent) {
  print(buffer, nodes, offset, indent);
}

std::string to_string(const std::vector<t>& nodes, int offset, int indent) {
  std::string buffer;
  buffer.reserve(1000);
  to_buffer(buffer, nodes, offset, indent);
  return buffer;
}

void to_channel(std::ostream& out, const std::vector<t>& nodes, int offset, int indent) {
  const auto text = to_string(nodes, offset, indent);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void to_stdout(const std::vector<t>& nodes, int offset, int indent) {
  to_channel(std::cout, nodes, offset, indent);
}

// The file is staged on the callback's first call, not here. The callback captures `this`, so the
// printer must stay at the same address.
file_printer::file_printer(std::string path, int indent)
    : path_(std::move(path)), indent_(indent), text_([this]() -> ormel::output_file::staged_file& {
        if (!file_) file_.emplace(path_);
        return *file_;
      }) {}

void file_printer::print(const t& node) {
  text_.print([&](std::string& text) { print_node(text, node, 0, indent_); });
}

// The text is finished before the replacement, which would otherwise install an incomplete file.
// It is moved from, so nothing may be printed afterwards.
void file_printer::commit() {
  std::move(text_).finish();
  ormel::output_file::replace_all({&*file_});
}

}  // namespace ormelts::indent

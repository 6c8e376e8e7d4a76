#include "ormelts/indent.h"

#include <iostream>

#include "ormel/output_file.h"

namespace ormelts::indent {

bool is_empty_node(const t& node) {
  if (const auto* line = std::get_if<Line>(&node)) return line->text.empty();
  const auto& children = std::holds_alternative<Block>(node) ? std::get<Block>(node).nodes
                                                             : std::get<Inline>(node).nodes;
  for (const auto& child : children)
    if (!is_empty_node(child)) return false;
  return true;
}

namespace {

void print(std::string& buffer, const std::vector<t>& nodes, int level, int indent) {
  for (const auto& node : nodes) {
    if (const auto* line = std::get_if<Line>(&node)) {
      // Empty lines carry no indentation, so the output has no trailing blanks.
      if (!line->text.empty()) buffer.append(level, ' ').append(line->text);
      buffer.push_back('\n');
    } else if (const auto* block = std::get_if<Block>(&node)) {
      print(buffer, block->nodes, level + indent, indent);
    } else {
      print(buffer, std::get<Inline>(node).nodes, level, indent);
    }
  }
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

void to_file(const std::string& path, const std::vector<t>& nodes, int indent) {
  // The text is complete before the file is touched, and the file is replaced whole, so a
  // failed generation or write leaves the previous file as it was.
  ormel::output_file::write_all({{path, to_string(nodes, 0, indent)}});
}

}  // namespace ormelts::indent

#include "ormelts/indent.h"

#include <iostream>
#include <system_error>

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

// A file's text goes out in pieces of about this size: few writes, little memory.
constexpr std::size_t spill_size = 1 << 16;

void print(std::string& buffer, const std::vector<t>& nodes, int level, int indent);

void print_node(std::string& buffer, const t& node, int level, int indent) {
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

file_printer::file_printer(std::string path, int indent)
    : path_(std::move(path)), indent_(indent) {}

void file_printer::print(const t& node) {
  print_node(text_, node, 0, indent_);
  if (text_.size() >= spill_size) spill();
}

void file_printer::spill() {
  // After a failure the text is dropped: it can no longer reach the file.
  if (!failure_) try {
      if (!file_) file_.emplace(path_);
      file_->write(text_);
    } catch (const std::system_error&) {
      failure_ = std::current_exception();
      file_.reset();
    }
  text_.clear();
}

void file_printer::commit() {
  spill();  // also creates the file of an empty text
  if (failure_) std::rethrow_exception(failure_);
  ormel::output_file::replace_all({&*file_});
}

}  // namespace ormelts::indent

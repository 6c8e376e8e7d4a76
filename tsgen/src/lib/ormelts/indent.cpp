#include "ormelts/indent.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

[[noreturn]] void fail(const std::string& path) {
  throw std::system_error(errno, std::generic_category(), path);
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
  // The text is complete before the file is touched, so a failed generation leaves no file.
  const auto text = to_string(nodes, 0, indent);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail(path);
  for (std::size_t done = 0; done < text.size();) {
    const auto n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int write_errno = errno;
      ::close(fd);
      errno = write_errno;
      fail(path);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) fail(path);
}

}  // namespace ormelts::indent

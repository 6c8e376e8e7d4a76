/*
 * Builds trees of text lines and prints them with indentation. Small constructors make the nodes,
 * stripping takes the labels off, and the printer appends what is left to one string, which the
 * channel functions write out. A tree with labels must be stripped first, as the printer throws on
 * an Annot node.
 */
#include "ormelgen_emit/indent.h"

#include <stdexcept>

#include "ormelgen_emit/overloaded.h"

namespace ormelgen_emit::indent {

t line(std::string text) { return Line{{}, std::move(text)}; }
t block(std::vector<t> children) { return Block{std::move(children)}; }
t inline_(std::vector<t> children) { return Inline{std::move(children)}; }
t annot(std::string label, t node) {
  return Annot{std::move(label), std::make_shared<const t>(std::move(node))};
}

namespace {

// `depth` counts spaces, not levels: from offset 2 with indent 2, a line in a block gets 4 spaces
// and one in a nested block 6, while Inline adds none.
void print(std::string& buffer, const t& node, int depth, int indent) {
  std::visit(
      overloaded{
          [&](const Line& l) {
            if (depth > 0) buffer.append(static_cast<std::size_t>(depth), ' ');
            buffer += l.text();
            buffer += '\n';
          },
          [&](const Block& b) {
            for (const auto& c : b.children) print(buffer, c, depth + indent, indent);
          },
          [&](const Inline& i) {
            for (const auto& c : i.children) print(buffer, c, depth, indent);
          },
          [](const Annot&) { throw std::logic_error("Indent: an Annot node reached the printer"); },
      },
      static_cast<const std::variant<Line, Block, Inline, Annot>&>(node));
}

// Replaces an Annot node by its node, stripped; everything else stays where it is.
void strip_in_place(t& node) {
  if (const auto* a = std::get_if<Annot>(&node)) {
    // The labelled node is shared and const, so a copy is stripped. Assigning it to `node`
    // destroys the Annot that `a` points to, hence it comes last.
    t inner = *a->node;
    strip_in_place(inner);
    node = std::move(inner);
  } else if (auto* b = std::get_if<Block>(&node)) {
    for (auto& c : b->children) strip_in_place(c);
  } else if (auto* i = std::get_if<Inline>(&node)) {
    for (auto& c : i->children) strip_in_place(c);
  }
}

}  // namespace

t strip(t node) {
  strip_in_place(node);
  return node;
}

std::vector<t> strip_all(std::vector<t> nodes) {
  for (auto& n : nodes) strip_in_place(n);
  return nodes;
}

t paren(t node) { return inline_(seq(line("("), std::move(node), line(")"))); }

std::vector<t> concat(const t& sep, std::vector<t> nodes) {
  std::vector<t> out;
  // Three nodes need two separators, five places in all. Zero is handled apart because the
  // unsigned subtraction would wrap.
  out.reserve(nodes.empty() ? 0 : 2 * nodes.size() - 1);
  for (auto& n : nodes) {
    if (!out.empty()) out.push_back(sep);
    out.push_back(std::move(n));
  }
  return out;
}

// Appends to `buffer`, keeping what it already holds.
void to_buffer(std::string& buffer, const std::vector<t>& nodes, int offset, int indent) {
  for (const auto& n : nodes) print(buffer, n, offset, indent);
}

std::string to_string(const std::vector<t>& nodes, int offset, int indent) {
  std::string buffer;
  buffer.reserve(1000);
  to_buffer(buffer, nodes, offset, indent);
  return buffer;
}

void to_channel(std::FILE* out, const std::vector<t>& nodes, int offset, int indent) {
  const auto text = to_string(nodes, offset, indent);
  std::fwrite(text.data(), 1, text.size(), out);
}

void to_stdout(const std::vector<t>& nodes, int offset, int indent) {
  to_channel(stdout, nodes, offset, indent);
}

}  // namespace ormelgen_emit::indent

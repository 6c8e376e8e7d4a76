// Generated code as a tree of lines and indented blocks, and its printing into text:
// every emitter builds its function definitions this way.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ormelgen_emit::indent {

struct t;

// A string literal is kept where it stands, any other text is owned: most lines of generated
// functions are literals, and copying each would cost an allocation per line.
struct Line {
  std::string_view literal;
  std::string owned;
  std::string_view text() const { return literal.data() ? literal : std::string_view(owned); }
};
// Children one indentation step deeper.
struct Block {
  std::vector<t> children;
};
// Children at the current indentation.
struct Inline {
  std::vector<t> children;
};
// A labelled node, never printed; the label "fun" marks a function expression.
struct Annot {
  std::string label;
  std::shared_ptr<const t> node;
};

struct t : std::variant<Line, Block, Inline, Annot> {
  using std::variant<Line, Block, Inline, Annot>::variant;
};

// A list of nodes made by moving its elements in: a braced list would copy every subtree, once
// per level of nesting.
template <class... Ts>
std::vector<t> seq(Ts&&... nodes) {
  std::vector<t> v;
  v.reserve(sizeof...(nodes));
  (v.emplace_back(std::forward<Ts>(nodes)), ...);
  return v;
}

t line(std::string text);
template <std::size_t N>
t line(const char (&literal)[N]);
// A writable array is no literal: the line would outlive what it holds.
template <std::size_t N>
t line(char (&text)[N]) = delete;
t block(std::vector<t> children);
t inline_(std::vector<t> children);
t annot(std::string label, t node);

// The tree without its Annot nodes, taken apart instead of copied.
t strip(t node);
std::vector<t> strip_all(std::vector<t> nodes);
t paren(t node);
// The nodes with sep between each two, moved in.
std::vector<t> concat(const t& sep, std::vector<t> nodes);

void to_buffer(std::string& buffer, const std::vector<t>& nodes, int offset = 0, int indent = 2);
std::string to_string(const std::vector<t>& nodes, int offset = 0, int indent = 2);
// The whole text in one write to the channel, which is not flushed.
void to_channel(std::FILE* out, const std::vector<t>& nodes, int offset = 0, int indent = 2);
void to_stdout(const std::vector<t>& nodes, int offset = 0, int indent = 2);

template <std::size_t N>
t line(const char (&literal)[N]) {
  return Line{std::string_view(literal, N - 1), {}};
}

}  // namespace ormelgen_emit::indent

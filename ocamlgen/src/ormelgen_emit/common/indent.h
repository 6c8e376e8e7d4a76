// Generated code as a tree of lines and indented blocks, and its printing into text or into
// code text (code_text.h), which the emitters that write their code straight as text use.
#pragma once

#include <fmt/compile.h>
#include <fmt/format.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ormelgen_emit/common/code_text.h"

namespace ormelgen_emit::indent {

struct t;
using nodes = std::vector<t>;

// A string literal is kept where it stands; any other text is owned.
struct Line {
  std::string_view kept;
  std::string owned;

  std::string_view text() const { return kept.data() ? kept : std::string_view(owned); }
};

// Children one indentation step deeper.
struct Block {
  nodes children;
};
// Children at the current indentation.
struct Inline {
  nodes children;
};
// A labelled node: the label is never printed, the node is printed in place. The label "fun"
// marks a function expression. Copies share the node.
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
nodes seq(Ts&&... items) {
  nodes v;
  v.reserve(sizeof...(items));
  (v.emplace_back(std::forward<Ts>(items)), ...);
  return v;
}

t line(std::string text);
template <std::size_t N>
t line(const char (&literal)[N]);
// A line formatted in place (a compiled format and its arguments).
template <class Format, class... Args>
requires(sizeof...(Args) > 0) t line(const Format& format, const Args&... args);
// A writable array is no literal: the line would outlive what it holds.
template <std::size_t N>
t line(char (&text)[N]) = delete;
t block(nodes children);
t inline_(nodes children);
t annot(std::string label, t node);

void to_buffer(std::string& buffer, const nodes& items, int offset = 0, int indent = 2);
// The nodes written into code text at the depth, a block two columns deeper.
void to_code(code_text& out, const nodes& items, int depth);
// The code text as nodes, a line each, printed as the text at any depth.
nodes of_code(const code_text& text);
std::string to_string(const nodes& items, int offset = 0, int indent = 2);
// The whole text in one write to the channel, which is not flushed.
void to_channel(std::FILE* out, const nodes& items, int offset = 0, int indent = 2);
void to_stdout(const nodes& items, int offset = 0, int indent = 2);

template <std::size_t N>
t line(const char (&literal)[N]) {
  return Line{std::string_view(literal, N - 1), {}};
}

template <class Format, class... Args>
requires(sizeof...(Args) > 0) t line(const Format& format, const Args&... args) {
  return Line{{}, fmt::format(format, args...)};
}

}  // namespace ormelgen_emit::indent

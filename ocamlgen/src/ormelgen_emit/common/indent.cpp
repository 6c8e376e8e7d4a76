#include "ormelgen_emit/common/indent.h"

#include <algorithm>
#include <cstring>

#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::indent {

t line(std::string text) { return Line{{}, std::move(text)}; }
t block(nodes children) { return Block{std::move(children)}; }
t inline_(nodes children) { return Inline{std::move(children)}; }
t annot(std::string label, t node) {
  return Annot{std::move(label), std::make_shared<const t>(std::move(node))};
}

namespace {

// Appends to the end of a string through a pointer: lines are short, and the string's own
// appends (a length check and a call per piece) cost more than the copying. The string is
// grown in steps, each zero-filled once, and cut to what was written at the end.
class sink {
 public:
  explicit sink(std::string& s) : s_(s), n_(s.size()) {}
  ~sink() { s_.resize(n_); }
  sink(const sink&) = delete;
  sink& operator=(const sink&) = delete;

  // A line of the text at the depth; a newline in the text is copied as it stands. (Kept
  // inline in the printing of nodes, which is most of the printing.)
  [[gnu::always_inline]] void line(std::string_view text, int depth) {
    const auto d = static_cast<std::size_t>(std::max(depth, 0));
    char* p = room(d + text.size() + 1);
    indent(p, d);
    std::memcpy(p + d, text.data(), text.size());
    p[d + text.size()] = '\n';
  }

 private:
  // Most depths are short: blanks of a fixed width are written at once (the text then
  // overwrites the extra ones), which room leaves space for.
  static constexpr std::size_t blanks = 32;
  static void indent(char* p, std::size_t depth) {
    static constexpr char spaces[blanks + 1] = "                                ";
    if (depth <= blanks)
      std::memcpy(p, spaces, blanks);
    else
      std::memset(p, ' ', depth);
  }

  char* room(std::size_t bytes) {
    if (s_.size() - n_ < bytes + blanks)
      s_.resize(n_ + std::max(bytes + blanks, std::size_t{1024}));
    char* p = s_.data() + n_;
    n_ += bytes;
    return p;
  }

  std::string& s_;
  std::size_t n_;
};

void print(sink& out, const t& node, int depth, int indent) {
  std::visit(overloaded{
                 [&](const Line& l) { out.line(l.text(), depth); },
                 [&](const Block& b) {
                   for (const auto& c : b.children) print(out, c, depth + indent, indent);
                 },
                 [&](const Inline& i) {
                   for (const auto& c : i.children) print(out, c, depth, indent);
                 },
                 [&](const Annot& a) { print(out, *a.node, depth, indent); },
             },
             static_cast<const std::variant<Line, Block, Inline, Annot>&>(node));
}

}  // namespace

void to_buffer(std::string& buffer, const nodes& items, int offset, int indent) {
  sink out(buffer);
  for (const auto& n : items) print(out, n, offset, indent);
}

namespace {

void node_to_code(code_text& out, const t& node, int depth) {
  std::visit(overloaded{
                 [&](const Line& l) { out.line(depth, l.text()); },
                 [&](const Block& b) { to_code(out, b.children, depth + 2); },
                 [&](const Inline& i) { to_code(out, i.children, depth); },
                 [&](const Annot& a) { node_to_code(out, *a.node, depth); },
             },
             static_cast<const std::variant<Line, Block, Inline, Annot>&>(node));
}

}  // namespace

void to_code(code_text& out, const nodes& items, int depth) {
  for (const auto& n : items) node_to_code(out, n, depth);
}

nodes of_code(const code_text& text) {
  nodes out;
  out.reserve(text.starts.size());
  const auto all = text.view();
  for (std::size_t i = 0; i < text.starts.size(); ++i) {
    const auto end = i + 1 < text.starts.size() ? text.starts[i + 1] : all.size();
    auto piece = all.substr(text.starts[i], end - text.starts[i]);
    if (piece.ends_with('\n')) piece.remove_suffix(1);
    out.push_back(line(std::string(piece)));
  }
  return out;
}

std::string to_string(const nodes& items, int offset, int indent) {
  std::string buffer;
  buffer.reserve(1000);
  to_buffer(buffer, items, offset, indent);
  return buffer;
}

void to_channel(std::FILE* out, const nodes& items, int offset, int indent) {
  const auto text = to_string(items, offset, indent);
  std::fwrite(text.data(), 1, text.size(), out);
}

void to_stdout(const nodes& items, int offset, int indent) {
  to_channel(stdout, items, offset, indent);
}

}  // namespace ormelgen_emit::indent

// How easy-format lays a document out in Format boxes and break hints. Each step below
// matches one call of the library, since even an empty text gives the engine a chance to
// print, which decides some lines that exactly fill the margin.
#include <algorithm>
#include <string_view>
#include <type_traits>

#include "easy_format/easy_format.h"
#include "easy_format/format.h"

namespace easy_format::pretty {

namespace {

using format::box_type;
using format::formatter;

bool is_atom(const node_ptr& n) { return std::holds_alternative<Atom>(*n); }

bool all_atoms(const List& l) { return std::all_of(l.children.begin(), l.children.end(), is_atom); }

// A list with its closing aligned under its start, which can take a label on its first line.
struct fused_label {
  const node& label;
  const label_param& param;
};

// The whole document on one line, as the engine prints it when nothing breaks: no forced
// break, no box starting beyond the maximum indentation, and less than the margin in all (a
// line that exactly fills it is judged too long). Gives up at the first sign of a break.
class one_line {
 public:
  void open_box(box_type type, std::int64_t) {
    if (type == box_type::V || (depth_ == 0 && text_.size() > max_indent)) given_up_ = true;
    ++depth_;
  }
  void close_box() { --depth_; }
  void print_string(std::string_view text) {
    text_ += text;
    check_width();
  }
  void print_break(std::int64_t n, std::int64_t) {
    text_.append(static_cast<std::size_t>(n), ' ');
    check_width();
  }
  bool given_up() const { return given_up_; }
  std::string text() && { return std::move(text_); }

 private:
  static constexpr std::size_t max_indent = 68;
  static constexpr std::size_t margin = 78;

  void check_width() {
    if (text_.size() >= margin) given_up_ = true;
  }

  std::string text_;
  std::size_t depth_ = 0;
  bool given_up_ = false;
};

template <class Formatter>
class printer {
 public:
  explicit printer(Formatter& f) : f_(f) {}

  void print(const node& n) {
    if constexpr (std::is_same_v<Formatter, one_line>) {
      if (f_.given_up()) return;
    }
    std::visit([this](const auto& x) { print_node(x); }, n);
  }

 private:
  void print_node(const Atom& a) { f_.print_string(a.text); }

  void print_node(const List& l) {
    if (l.param.align_closing) {
      print_aligned(l, nullptr);
    } else {
      print_unaligned(l);
    }
  }

  void print_node(const Label& l) {
    if (const auto* body = std::get_if<List>(l.body.get());
        body && body->param.stick_to_label && body->param.align_closing) {
      const fused_label fused{*l.label, l.param};
      print_aligned(*body, &fused);
      return;
    }
    f_.open_box(box_type::HV, 0);
    print(*l.label);
    f_.print_break(l.param.space_after_label ? 1 : 0, l.param.indent_after_label);
    print(*l.body);
    f_.close_box();
  }

  void print_label(const fused_label* fused) {
    if (!fused) return;
    print(fused->label);
    if (fused->param.space_after_label) f_.print_string(" ");
  }

  void print_empty(const List& l) {
    f_.print_string(l.opening);
    if (l.param.space_after_opening || l.param.space_before_closing) f_.print_string(" ");
    f_.print_string(l.closing);
  }

  void open_body_box(wrap w, std::int64_t indent) {
    switch (w) {
      case wrap::Wrap_atoms:
        f_.open_box(box_type::HV, indent);
        return;
      case wrap::Force_breaks:
        f_.open_box(box_type::V, indent);
        return;
      case wrap::No_breaks:
        f_.open_box(box_type::H, 0);
        return;
    }
  }

  static bool sticks_left(const List& l) {
    return l.children.size() == 1 || l.param.separators_stick_left;
  }

  // Separators at line ends: `{ a; b }` or "{", the items at c+indent, "}" at column c.
  // Separators at line starts: the first item at c+k, the others at c+indent after their
  // separator, where k also counts the separator and its blank.
  void print_aligned(const List& l, const fused_label* fused) {
    const auto& p = l.param;
    if (l.children.empty()) {
      print_label(fused);
      print_empty(l);
      return;
    }
    const bool left = sticks_left(l);
    const std::int64_t k = left ? p.indent_body
                                : p.indent_body + static_cast<std::int64_t>(l.separator.size()) +
                                      (p.space_after_separator ? 1 : 0);
    open_body_box(p.wrap_body, k);
    print_label(fused);
    f_.print_string(l.opening);
    f_.print_break(p.space_after_opening ? 1 : 0, 0);
    const bool fill = p.wrap_body == wrap::Wrap_atoms && all_atoms(l);
    if (fill) f_.open_box(box_type::HOV, 0);
    print_children(l, left, -(k - p.indent_body));
    if (fill) f_.close_box();
    f_.print_break(p.space_before_closing ? 1 : 0, -k);
    f_.print_string(l.closing);
    f_.close_box();
  }

  // The opening and closing texts stay next to the items; only the items can wrap.
  void print_unaligned(const List& l) {
    const auto& p = l.param;
    if (l.children.empty()) {
      print_empty(l);
      return;
    }
    f_.print_string(l.opening);
    if (p.space_after_opening) f_.print_string(" ");
    if (p.wrap_body == wrap::Wrap_atoms && all_atoms(l)) {
      f_.open_box(box_type::HOV, 0);
    } else {
      open_body_box(p.wrap_body, 0);
    }
    print_children(l, sticks_left(l), 0);
    f_.close_box();
    if (p.space_before_closing) f_.print_string(" ");
    f_.print_string(l.closing);
  }

  // `offset` places a separator that starts a line relative to the box's indentation.
  void print_children(const List& l, bool left, std::int64_t offset) {
    const auto& p = l.param;
    print(*l.children.front());
    for (std::size_t i = 1; i < l.children.size(); ++i) {
      if (left) {
        if (p.space_before_separator) f_.print_string(" ");
        f_.print_string(l.separator);
        f_.print_break(p.space_after_separator ? 1 : 0, 0);
      } else {
        f_.print_break(p.space_before_separator ? 1 : 0, offset);
        f_.print_string(l.separator);
        if (p.space_after_separator) f_.print_string(" ");
      }
      print(*l.children[i]);
    }
  }

  Formatter& f_;
};

}  // namespace

std::string to_string(const node& document) {
  one_line line;
  printer(line).print(document);
  if (!line.given_up()) return std::move(line).text();
  formatter f;
  printer(f).print(document);
  return f.flush();
}

}  // namespace easy_format::pretty

// Layout documents for pretty-printing (atoms, lists, labels and their parameters), rendered
// with exactly the line breaks of the easy-format library on OCaml's Format module.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace easy_format {

// The wrap modes that the printers use: fill or all-or-nothing, always break, never break.
enum class wrap { Wrap_atoms, Force_breaks, No_breaks };

// The library's default list parameters are the initial values.
struct list_param {
  bool space_after_opening = true;
  bool space_after_separator = true;
  bool space_before_separator = false;
  bool separators_stick_left = true;
  bool space_before_closing = true;
  bool stick_to_label = true;
  bool align_closing = true;
  easy_format::wrap wrap_body = wrap::Wrap_atoms;
  int indent_body = 2;
};

// A label breaks only when its body does not fit (the library's `Auto`).
struct label_param {
  bool space_after_label = true;
  int indent_after_label = 2;
};

struct node;
using node_ptr = std::shared_ptr<const node>;

// A text that is never broken.
struct Atom {
  std::string text;
};

struct List {
  std::string opening, separator, closing;
  list_param param;
  std::vector<node_ptr> children;
};

// A label node followed by a body node.
struct Label {
  node_ptr label;
  label_param param;
  node_ptr body;
};

struct node : std::variant<Atom, List, Label> {
  using std::variant<Atom, List, Label>::variant;
};

node_ptr atom(std::string text);
node_ptr list(std::string opening, std::string separator, std::string closing,
              const list_param& param, std::vector<node_ptr> children);
node_ptr label(node_ptr label, const label_param& param, node_ptr body);

namespace pretty {

// The document on a fresh formatter: margin 78, maximum indentation 68, no final newline.
std::string to_string(const node& document);

}  // namespace pretty

}  // namespace easy_format

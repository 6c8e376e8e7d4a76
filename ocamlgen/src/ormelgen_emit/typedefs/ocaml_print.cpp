// The printer of OCaml type definitions: schema definitions mapped for one target, laid out
// as an easy-format document and rendered with its line-breaking rules.
#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "easy_format/easy_format.h"
#include "ormel/doc.h"
#include "ormel/import.h"
#include "ormel/sort.h"
#include "ormelgen_emit/typedefs/ocaml.h"

namespace ormelgen_emit::ocaml {

namespace ast = ormel::ast;
namespace ef = easy_format;
namespace dt = ormel::doc_types;
namespace list = ormel::import::list;

namespace {

struct ocaml_type_def {
  std::string name;
  std::vector<std::string> params;
  std::optional<std::pair<std::string, std::vector<std::string>>> alias;
  expr_ptr rhs;  // null without a right-hand side
  doc_opt doc;
  std::vector<std::string> attrs;
  // An abbreviation that names the type module's type instead of repeating its own (see
  // repeat_phantom_abbreviations): what it stands for.
  expr_ptr named_type;
};

// The parameter sets of the layout, in the order of the fields of `ef::list_param`.
ef::list_param params_of(bool after_open, bool after_sep, bool before_sep, bool stick_left,
                         bool before_close, bool stick_to_label, bool align_closing, ef::wrap wrap,
                         int indent) {
  return {after_open,     after_sep,     before_sep, stick_left, before_close,
          stick_to_label, align_closing, wrap,       indent};
}
const ef::list_param vertical =
    params_of(false, true, false, true, false, true, false, ef::wrap::Force_breaks, 0);
const ef::list_param horizontal =
    params_of(false, true, false, true, false, false, true, ef::wrap::No_breaks, 2);
const ef::list_param type_params =
    params_of(false, true, false, true, false, true, false, ef::wrap::Wrap_atoms, 2);
const ef::list_param tuple_params =
    params_of(false, true, true, false, false, true, true, ef::wrap::Wrap_atoms, 2);
const ef::list_param sum_params =
    params_of(true, true, true, false, true, true, true, ef::wrap::Wrap_atoms, 2);
const ef::list_param record_params{};
const ef::list_param paragraph =
    params_of(false, true, false, true, false, true, false, ef::wrap::Wrap_atoms, 2);
ef::list_param comment_params(std::size_t blocks) {
  return params_of(true, true, false, true, true, false, true,
                   blocks >= 2 ? ef::wrap::Force_breaks : ef::wrap::Wrap_atoms, 2);
}

ef::node_ptr make_atom(std::string s) { return ef::atom(std::move(s)); }
ef::node_ptr label(ef::node_ptr a, ef::node_ptr b) {
  return ef::label(std::move(a), ef::label_param{}, std::move(b));
}
ef::node_ptr horizontal_sequence(std::vector<ef::node_ptr> nodes) {
  return ef::list("", "", "", horizontal, std::move(nodes));
}
ef::node_ptr vertical_sequence(std::vector<ef::node_ptr> nodes) {
  return ef::list("", "", "", vertical, std::move(nodes));
}

std::string escape(const std::string& s, const std::string& special) {
  std::string out;
  for (const char c : s) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}
// OCaml's lexer reads a comment before ocamldoc does: "(*" opens a nested comment, "*)" ends
// one, "{|" or "{id|" opens a quoted string. A blank inside each keeps the text readable
// and the comment whole: "( *", "* )", "{ |".
std::string lexable(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (i + 1 == s.size()) break;
    const char next = s[i + 1];
    if ((s[i] == '(' && next == '*') || (s[i] == '*' && next == ')')) out += ' ';
    if (s[i] == '{') {
      auto j = i + 1;
      while (j < s.size() && ((s[j] >= 'a' && s[j] <= 'z') || s[j] == '_')) ++j;
      if (j < s.size() && s[j] == '|') out += ' ';
    }
  }
  return out;
}
std::string ocamldoc_escape(const std::string& s) { return escape(s, "@[\\]{}"); }
std::string ocamldoc_verbatim_escape(const std::string& s) { return escape(s, "\\{}"); }

// Whether the comment text leaves a string literal open as OCaml's lexer reads it: a double
// quote opens or closes one, a backslash in one escapes the next byte, and '"' outside one is
// a character literal (so is '', which comes first). The escaping above doubles every
// backslash of the text.
bool leaves_string_open(const std::string& s) {
  bool in_string = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (in_string) {
      if (s[i] == '\\')
        ++i;
      else if (s[i] == '"')
        in_string = false;
    } else if (s.compare(i, 2, "''") == 0) {
      ++i;
    } else if (s.compare(i, 3, "'\"'") == 0) {
      i += 2;
    } else if (s[i] == '"') {
      in_string = true;
    }
  }
  return in_string;
}

// Str-style split at single blanks: a leading blank is dropped, inner empty words are kept.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> words;
  std::size_t start = !s.empty() && s[0] == ' ' ? 1 : 0;
  while (start < s.size()) {
    const auto blank = s.find(' ', start);
    if (blank == std::string::npos) {
      words.push_back(s.substr(start));
      break;
    }
    words.push_back(s.substr(start, blank - start));
    start = blank + 1;
  }
  return words;
}

std::string ocamldoc_text(const dt::block& b) {
  if (const auto* pre = std::get_if<dt::Pre>(&b))
    return lexable("\n{v\n" + ocamldoc_verbatim_escape(pre->text) + "\nv}");
  std::string text;
  for (const auto& piece : std::get<dt::Paragraph>(b).inlines) {
    if (const auto* t = std::get_if<dt::Text>(&piece)) text += ocamldoc_escape(t->text);
    if (const auto* c = std::get_if<dt::Code>(&piece)) {
      text += '[';
      text += ocamldoc_escape(c->text);
      text += ']';
    }
  }
  return lexable(text);
}

ef::node_ptr make_ocamldoc_block(const dt::block& b, const std::string& text) {
  if (std::holds_alternative<dt::Pre>(b)) return make_atom(text);
  std::vector<ef::node_ptr> words;
  for (auto& w : split(text)) words.push_back(make_atom(std::move(w)));
  return ef::list("", "", "", paragraph, std::move(words));
}

ef::node_ptr make_ocamldoc_comment(const dt::doc& blocks) {
  std::vector<ef::node_ptr> nodes;
  std::string all;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0 && std::holds_alternative<dt::Paragraph>(blocks[i])) nodes.push_back(make_atom(""));
    const auto text = ocamldoc_text(blocks[i]);
    all += text + "\n";
    nodes.push_back(make_ocamldoc_block(blocks[i], text));
  }
  // An unbalanced double quote would run the string literal past the comment's end.
  if (leaves_string_open(all)) nodes.push_back(make_atom("\""));
  return ef::list("(**", "", "*)", comment_params(blocks.size()), std::move(nodes));
}

ef::node_ptr append_ocamldoc_comment(ef::node_ptr node, const doc_opt& doc) {
  if (!doc) return node;
  return label(std::move(node), make_ocamldoc_comment(*doc));
}

ef::node_ptr prepend_ocamldoc_comment(ef::node_ptr node, const doc_opt& doc) {
  if (!doc) return node;
  return vertical_sequence({make_ocamldoc_comment(*doc), std::move(node)});
}

std::string make_var(const std::string& name) { return "'" + name; }

std::vector<ef::node_ptr> prepend_type_param(const std::vector<std::string>& params,
                                             std::vector<ef::node_ptr> nodes) {
  if (params.empty()) return nodes;
  ef::node_ptr front;
  if (params.size() == 1) {
    front = make_atom(make_var(params[0]));
  } else {
    std::vector<ef::node_ptr> vars;
    for (const auto& p : params) vars.push_back(make_atom(make_var(p)));
    front = ef::list("(", ",", ")", type_params, std::move(vars));
  }
  nodes.insert(nodes.begin(), front);
  return nodes;
}

ef::node_ptr format_type_expr(const ocaml_expr& e);

// One argument gives its node alone, more give `(a, b)`.
ef::node_ptr format_type_args(const std::vector<expr_ptr>& args) {
  if (args.size() == 1) return format_type_expr(*args[0]);
  std::vector<ef::node_ptr> formatted;
  for (const auto& a : args) formatted.push_back(format_type_expr(*a));
  return ef::list("(", ",", ")", type_params, std::move(formatted));
}

ef::node_ptr format_type_name(const std::string& name, const std::vector<expr_ptr>& args) {
  std::vector<ef::node_ptr> nodes;
  if (!args.empty()) nodes.push_back(format_type_args(args));
  nodes.push_back(make_atom(name));
  return horizontal_sequence(std::move(nodes));
}

ef::node_ptr format_field(const ocaml_field_expr& f) {
  std::vector<ef::node_ptr> head;
  if (f.is_mutable) head.push_back(make_atom("mutable"));
  head.push_back(make_atom(f.name + ":"));
  return append_ocamldoc_comment(
      label(horizontal_sequence(std::move(head)), format_type_expr(*f.type)), f.doc);
}

ef::node_ptr format_variant(ocaml_sum kind, const ocaml_variant_expr& v) {
  auto node = make_atom(tick(kind) + v.cons);
  if (v.arg) node = label(std::move(node), label(make_atom("of"), format_type_expr(*v.arg)));
  return append_ocamldoc_comment(std::move(node), v.doc);
}

ef::node_ptr format_type_expr(const ocaml_expr& e) {
  return std::visit(overloaded{
                        [](const Tvar& v) { return make_atom(make_var(v.name)); },
                        [](const Name& n) { return format_type_name(n.name, n.args); },
                        [](const Record& r) {
                          std::vector<ef::node_ptr> fields;
                          for (const auto& f : r.fields) fields.push_back(format_field(f));
                          const bool plain = r.kind == ocaml_record::Record;
                          return ef::list(plain ? "{" : "<", ";", plain ? "}" : ">", record_params,
                                          std::move(fields));
                        },
                        [](const Sum& s) {
                          // Without brackets an empty list would leave nothing after "=";
                          // OCaml writes the empty variant type as a lone bar.
                          if (s.kind == ocaml_sum::Classic && s.variants.empty())
                            return make_atom("|");
                          std::vector<ef::node_ptr> variants;
                          for (const auto& v : s.variants)
                            variants.push_back(format_variant(s.kind, v));
                          const bool poly = s.kind == ocaml_sum::Poly;
                          return ef::list(poly ? "[" : "", "|", poly ? "]" : "", sum_params,
                                          std::move(variants));
                        },
                        [](const Tuple& t) {
                          // OCaml has no empty tuple type: "()" would define a constructor
                          // of that name, and the value () is of type unit.
                          if (t.elements.empty()) return make_atom("unit");
                          std::vector<ef::node_ptr> elements;
                          for (const auto& x : t.elements) elements.push_back(format_type_expr(*x));
                          return ef::list("(", "*", ")", tuple_params, std::move(elements));
                        },
                        [](const Alias& a) {
                          return ef::list("(", "", ")", type_params,
                                          {format_type_expr(*a.type), make_atom("as"),
                                           make_atom(make_var(a.var))});
                        },
                    },
                    static_cast<const std::variant<Sum, Record, Tuple, Name, Tvar, Alias>&>(e));
}

// The text put after a definition; empty without names.
std::string pp_conv_text(const pp_convs& convs) {
  const auto& names = pp_conv_names(convs);
  if (names.empty()) return {};
  if (std::holds_alternative<Type_conv>(convs))
    return fmt::format("with {}", fmt::join(names, ", "));
  if (std::holds_alternative<Deriving_conv>(convs))
    return fmt::format("[@@deriving {}]", fmt::join(names, ", "));
  std::string text;
  for (const auto& a : names) text += "[@@" + a + "]";
  return text;
}

ef::node_ptr format_pp_conv_node(ef::node_ptr node, const std::string& suffix) {
  if (suffix.empty()) return node;
  return label(std::move(node), make_atom(suffix));
}

// The suffix of a definition: its own attributes, else the module's names.
std::string suffix_of(const pp_convs& convs, const ocaml_type_def& d) {
  return pp_conv_text(d.attrs.empty() ? convs : pp_convs{Type_attr{d.attrs}});
}

ef::node_ptr format_module_item(const std::string& suffix, bool is_first, const ocaml_type_def& d) {
  const bool has_rhs = d.rhs != nullptr;
  std::vector<ef::node_ptr> left{make_atom(is_first ? "type" : "and")};
  for (auto& n :
       prepend_type_param(d.params, {make_atom(d.name + (d.alias || has_rhs ? " =" : ""))}))
    left.push_back(n);
  auto node = horizontal_sequence(std::move(left));
  if (d.alias) {
    const auto& [text, params] = *d.alias;
    node = label(std::move(node), horizontal_sequence(prepend_type_param(
                                      params, {make_atom(text + (has_rhs ? " =" : ""))})));
  }
  if (has_rhs) node = label(std::move(node), format_type_expr(*d.rhs));
  node = prepend_ocamldoc_comment(std::move(node), d.doc);
  return format_pp_conv_node(std::move(node), suffix);
}

// Direct printing. Most definitions come out in one of two layouts that the engine's rules
// settle without a document: the whole definition on one line when it is shorter than the
// margin, or a record with one field per line at column 2. Everything else, and anything
// with documentation (whose comments can force breaks), goes to the engine.
constexpr std::size_t margin = 78;

void append_flat_params(std::string& out, const std::vector<std::string>& params) {
  if (params.empty()) return;
  if (params.size() > 1) out += '(';
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += ", ";
    out += '\'';
    out += params[i];
  }
  out += params.size() > 1 ? ") " : " ";
}

// Appends e on one line, as the engine prints its document when nothing breaks (each break
// hint a blank); false when e holds documentation.
bool append_flat(std::string& out, const ocaml_expr& e) {
  const auto all = [&](const auto& items, std::string_view sep, const auto& append_one) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out += sep;
      if (!append_one(items[i])) return false;
    }
    return true;
  };
  // A list between its opening and closing, or its own text when empty.
  const auto bracketed = [&](const auto& items, std::string_view empty, std::string_view opening,
                             std::string_view sep, std::string_view closing,
                             const auto& append_one) {
    if (items.empty()) {
      out += empty;
      return true;
    }
    out += opening;
    if (!all(items, sep, append_one)) return false;
    out += closing;
    return true;
  };
  const auto inner = [&](const expr_ptr& x) { return append_flat(out, *x); };
  return std::visit(
      overloaded{
          [&](const Tvar& v) {
            out += '\'';
            out += v.name;
            return true;
          },
          [&](const Name& n) {
            if (n.args.size() > 1) out += '(';
            if (!all(n.args, ", ", inner)) return false;
            if (!n.args.empty()) out += n.args.size() > 1 ? ") " : " ";
            out += n.name;
            return true;
          },
          [&](const Record& r) {
            const bool plain = r.kind == ocaml_record::Record;
            return bracketed(r.fields, plain ? "{ }" : "< >", plain ? "{ " : "< ", "; ",
                             plain ? " }" : " >", [&](const ocaml_field_expr& f) {
                               if (f.doc) return false;
                               if (f.is_mutable) out += "mutable ";
                               out += f.name;
                               out += ": ";
                               return append_flat(out, *f.type);
                             });
          },
          [&](const Sum& s) {
            const bool poly = s.kind == ocaml_sum::Poly;
            return bracketed(s.variants, poly ? "[ ]" : "|", poly ? "[ " : " ", " | ",
                             poly ? " ]" : " ", [&](const ocaml_variant_expr& v) {
                               if (v.doc) return false;
                               out += tick(s.kind);
                               out += v.cons;
                               if (!v.arg) return true;
                               out += " of ";
                               return append_flat(out, *v.arg);
                             });
          },
          [&](const Tuple& t) { return bracketed(t.elements, "unit", "(", " * ", ")", inner); },
          [&](const Alias& a) {
            out += '(';
            if (!append_flat(out, *a.type)) return false;
            out += " as '";
            out += a.var;
            out += ')';
            return true;
          },
      },
      static_cast<const std::variant<Sum, Record, Tuple, Name, Tvar, Alias>&>(e));
}

// Whether e's document holds no break hint that can fire: variables and names applied to at
// most one argument are atoms and boxes that never break.
bool never_breaks(const ocaml_expr& e) {
  if (std::holds_alternative<Tvar>(e)) return true;
  const auto* n = std::get_if<Name>(&e);
  return n && (n->args.empty() || (n->args.size() == 1 && never_breaks(*n->args[0])));
}

// The definition up to its right-hand side: "type 'a t =", "and t = M.t =".
void append_head(std::string& out, bool is_first, const ocaml_type_def& d) {
  const bool has_rhs = d.rhs != nullptr;
  out += is_first ? "type " : "and ";
  append_flat_params(out, d.params);
  out += d.name;
  if (d.alias || has_rhs) out += " =";
  if (d.alias) {
    out += ' ';
    append_flat_params(out, d.alias->second);
    out += d.alias->first;
    if (has_rhs) out += " =";
  }
}

// Appends a record's fields one per line at column 2, as the engine breaks a record whose box
// does not fit and whose field types never break. A field's box, at column 2, fits when shorter
// than the 76 columns left there (the ";" after it is not counted); otherwise its type goes to
// the next line at column 4. Returns the width of the record on one line.
std::size_t append_broken_record(std::string& out, const Record& record) {
  const bool plain = record.kind == ocaml_record::Record;
  out += plain ? " {" : " <";
  // "{ " and " }" around the fields, "; " between them.
  std::size_t flat = record.fields.empty() ? 3 : 2 * record.fields.size() + 2;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const auto& f = record.fields[i];
    out += "\n  ";
    const auto box = out.size();
    if (f.is_mutable) out += "mutable ";
    out += f.name;
    out += ':';
    const auto blank = out.size();
    out += ' ';
    append_flat(out, *f.type);
    const auto width = out.size() - box;
    flat += width;
    if (width >= margin - 2) out.replace(blank, 1, "\n    ");
    if (i + 1 < record.fields.size()) out += ';';
  }
  out += plain ? "\n}" : "\n>";
  return flat;
}

// Appends the definition as the engine lays it out, when that is one of the two direct layouts;
// otherwise leaves `out` as it was and returns false.
bool append_direct(std::string& out, const std::string& suffix, bool is_first,
                   const ocaml_type_def& d) {
  if (d.doc) return false;
  const auto start = out.size();
  append_head(out, is_first, d);
  const auto head = out.size() - start;
  // A record whose box does not fit breaks at every field. The head stays on one line when
  // shorter than the margin (the brace after it is not counted). Field types must never
  // break, and a suffix would go on a line of its own: those are left to the engine. Most
  // records are too wide for one line: they are written broken first, and on one line only
  // when their width allows.
  const auto* record = d.rhs ? std::get_if<Record>(d.rhs.get()) : nullptr;
  if (record && suffix.empty() && head < margin &&
      std::ranges::all_of(record->fields, [](const ocaml_field_expr& f) {
        return !f.doc && never_breaks(*f.type);
      })) {
    // A line that exactly fills the margin is judged too long.
    if (head + 1 + append_broken_record(out, *record) >= margin) return true;
    out.resize(start + head);
  }
  if (d.rhs) {
    out += ' ';
    if (!append_flat(out, *d.rhs)) {
      out.resize(start);
      return false;
    }
  }
  if (!suffix.empty()) {
    out += ' ';
    out += suffix;
  }
  if (out.size() - start < margin) return true;
  out.resize(start);
  return false;
}

bool lhs_has_possibly_relevant_annotation(const ast::type_def& d) {
  // Most definitions have no annotation: no target's lookup can find one.
  if (d.annot.empty()) return false;
  for (const auto t :
       {target::Default, target::Biniou, target::Json, target::Validate, target::Bucklescript}) {
    if (get_ocaml_module_and_t(t, d.name, d.annot)) return true;
  }
  return false;
}

bool is_abstract_def(const ast::type_def& d) {
  return lhs_has_possibly_relevant_annotation(d) && mapping::is_abstract(*d.expr);
}

std::vector<std::string> get_type_attrs(const ast::annot& a) {
  return ormel::annot::get_fields([](const std::string& s) { return std::optional(s); }, {"ocaml"},
                                  "attr", a);
}

// A definition whose type another module defines: predef, or abstract without a module for the
// target.
bool defined_elsewhere(target t, const ast::type_def& d) {
  return (get_ocaml_predef(t, d.annot) || is_abstract_def(d)) &&
         !get_ocaml_module_and_t(t, d.name, d.annot);
}

std::optional<ocaml_type_def> map_def(target t, const std::optional<std::string>& type_aliases,
                                      const ast::type_def& d, names how) {
  if (is_ocaml_keyword(d.name))
    error::error(d.loc, "\"" + d.name + "\" cannot be used as type name (reserved OCaml keyword)");
  const bool predef = get_ocaml_predef(t, d.annot);
  const bool abstract = is_abstract_def(d);
  std::optional<std::pair<std::string, std::string>> alias;
  if (predef || abstract || type_aliases) {
    if (const auto m = get_ocaml_module_and_t(t, d.name, d.annot)) {
      alias = {std::get<0>(*m), std::get<2>(*m)};
    } else if (type_aliases && !defined_elsewhere(target::Biniou, d)) {
      // The type module (written for Biniou, the default) has no such type either.
      alias = {*type_aliases, d.name};
    }
  }
  if ((predef || (type_aliases && defined_elsewhere(target::Biniou, d))) && !alias)
    return std::nullopt;
  auto annots = d.annot.to_vector();
  const auto& body_annot = ast::annot_of_type_expr(*d.expr);
  annots.insert(annots.end(), body_annot.begin(), body_annot.end());
  auto doc = ormel::doc::get_doc(d.loc, annots);
  ocaml_type_def result{d.name, d.param.to_vector(), std::nullopt, nullptr, std::move(doc), {},
                        nullptr};
  if (alias) {
    result.alias = {{alias->first + "." + alias->second, result.params}};
    auto rhs = map_expr(t, result.params, *d.expr, how);
    const auto* sum = std::get_if<Sum>(rhs.get());
    const auto* record = std::get_if<Record>(rhs.get());
    if ((sum && sum->kind == ocaml_sum::Classic) ||
        (record && record->kind == ocaml_record::Record))
      result.rhs = std::move(rhs);
    else if (!predef && !mapping::is_abstract(*d.expr) &&
             !get_ocaml_module_and_t(t, d.name, d.annot))
      result.named_type = std::move(rhs);
  } else {
    if (abstract) return std::nullopt;
    result.rhs = map_expr(t, result.params, *d.expr, how);
  }
  result.attrs = get_type_attrs(d.annot);
  return result;
}

// Per abbreviation, which of its parameters are phantom so far.
using phantom_params = std::unordered_map<std::string, std::vector<bool>>;

// Calls f on each type expression directly inside e, a name's arguments included.
template <class F>
void for_each_inner(const ocaml_expr& e, const F& f) {
  std::visit(overloaded{
                 [](const Tvar&) {},
                 [&](const Name& n) { std::ranges::for_each(n.args, f); },
                 [&](const Tuple& t) { std::ranges::for_each(t.elements, f); },
                 [&](const Sum& s) {
                   for (const auto& v : s.variants)
                     if (v.arg) f(v.arg);
                 },
                 [&](const Record& r) {
                   for (const auto& field : r.fields) f(field.type);
                 },
                 [&](const Alias& a) { f(a.type); },
             },
             static_cast<const std::variant<Sum, Record, Tuple, Name, Tvar, Alias>&>(e));
}

// Adds to `used` the type variables of e outside the arguments of phantom parameters.
void add_used_vars(const phantom_params& phantoms, const ocaml_expr& e,
                   std::unordered_set<std::string>& used) {
  auto inner = [&](const expr_ptr& x) { add_used_vars(phantoms, *x, used); };
  if (const auto* v = std::get_if<Tvar>(&e)) {
    used.insert(v->name);
  } else if (const auto* n = std::get_if<Name>(&e)) {
    const auto p = phantoms.find(n->name);
    for (std::size_t i = 0; i < n->args.size(); ++i)
      if (p == phantoms.end() || !p->second.at(i)) inner(n->args[i]);
  } else {
    for_each_inner(e, inner);
  }
}

// Adds to `names` the type names of e.
void add_names(const ocaml_expr& e, std::vector<std::string>& names) {
  if (const auto* n = std::get_if<Name>(&e)) names.push_back(n->name);
  for_each_inner(e, [&](const expr_ptr& x) { add_names(*x, names); });
}

}  // namespace

phantom_abbreviations find_phantom_abbreviations(const type_table& defs) {
  // Records and classic sums, the empty sum among them, are types of their own, whose arguments
  // OCaml always keeps.
  auto is_nominal = [](const ocaml_expr& e) {
    const auto* s = std::get_if<Sum>(&e);
    return std::holds_alternative<Record>(e) || (s && s->kind == ocaml_sum::Classic);
  };
  phantom_params phantoms;
  for (const auto& [name, def] : defs)
    if (!def.first.empty() && !is_nominal(*def.second))
      phantoms.emplace(name, std::vector<bool>(def.first.size(), true));
  // A parameter stays phantom until a use of it is found, which may make more uses visible
  // (through the abbreviations that name it), until nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    for (auto& [name, phantom] : phantoms) {
      const auto& [params, type] = defs.at(name);
      std::unordered_set<std::string> used;
      add_used_vars(phantoms, *type, used);
      for (std::size_t i = 0; i < params.size(); ++i) {
        if (!phantom[i] || !used.contains(params[i])) continue;
        phantom[i] = false;
        changed = true;
      }
    }
  }
  // Only the abbreviations left with a phantom parameter need the sort, which tells the cyclic
  // ones; most schemas have none.
  std::erase_if(phantoms,
                [](const auto& p) { return std::ranges::none_of(p.second, std::identity{}); });
  if (phantoms.empty()) return {};
  std::vector<std::pair<std::string, std::vector<std::string>>> input;
  for (const auto& [name, def] : defs) {
    std::vector<std::string> names;
    add_names(*def.second, names);
    std::erase_if(names, [&](const std::string& n) { return !defs.contains(n); });
    input.emplace_back(name, std::move(names));
  }
  const ormel::sort::Make<std::string, std::string> sorter(
      {[](const std::string& s) { return s; }, [](const std::string& s) { return s; }});
  phantom_abbreviations result;
  for (const auto& group : sorter.sort(input))
    for (const auto& name : group.items)
      if (phantoms.contains(name)) (group.is_cycle ? result.cyclic : result.acyclic).insert(name);
  return result;
}

std::string ocaml_of_expr(const ocaml_expr& e) {
  // A name without arguments, such as `int`, or a variable is one atom: nothing to lay out.
  if (const auto* n = std::get_if<Name>(&e); n && n->args.empty()) return n->name;
  if (const auto* v = std::get_if<Tvar>(&e)) return make_var(v->name);
  return ef::pretty::to_string(*format_type_expr(e));
}

namespace {

// The abbreviations of the type module that a module of functions repeats: those that have a
// phantom parameter and are on no cycle (see find_phantom_abbreviations); the two are the same
// type. Every definition is mapped once more for this, in the same order, so that the first
// error is the same.
std::unordered_set<std::string> repeated_abbreviations(target t, const std::string& type_aliases,
                                                       const module_groups& groups) {
  // Only a definition with parameters can have a phantom one. Skipping the mapping keeps the
  // first error: the definitions are mapped again, in the same order, before anything else fails.
  const auto has_params = [](const auto& group) {
    return std::ranges::any_of(group.second,
                               [](const ast::module_item& item) { return !item.def.param.empty(); });
  };
  if (std::ranges::none_of(groups, has_params)) return {};
  type_table table;
  for (const auto& [is_rec, items] : groups)
    for (const auto& item : items)
      if (auto d = map_def(t, type_aliases, item.def, names::Applied))
        if (auto type = d->named_type ? d->named_type : d->rhs)
          table.emplace(d->name, std::pair{std::move(d->params), std::move(type)});
  return find_phantom_abbreviations(table).acyclic;
}

// One node of the module list: the module's documentation or a definition.
struct module_node {
  const dt::doc* doc = nullptr;
  const ocaml_type_def* def = nullptr;
  bool is_first = false;
  std::string suffix;
};

ef::node_ptr document_of(const module_node& n) {
  return n.doc ? make_ocamldoc_comment(*n.doc) : format_module_item(n.suffix, n.is_first, *n.def);
}

// The nodes of the module list in order, each handed to `take` as soon as it is made: the
// module's documentation, then the definitions group by group.
void for_each_module_node(const pp_convs& convs, target t,
                          const std::optional<std::string>& type_aliases,
                          const ast::module_head& head, const module_groups& groups,
                          const std::function<void(const module_node&)>& take) {
  refuse_cyclic_abbreviations(t, groups);
  if (auto doc = ormel::doc::get_doc(head.loc, head.annot)) take({&*doc, nullptr, false, {}});
  const auto repeated = type_aliases ? repeated_abbreviations(t, *type_aliases, groups)
                                     : std::unordered_set<std::string>{};
  for (const auto& [is_rec, items] : groups) {
    auto defs = list::filter_map(
        [&](const ast::module_item& item) {
          return map_def(t, type_aliases, item.def, names::Joined);
        },
        items);
    for (std::size_t i = 0; i < defs.size(); ++i) {
      if (defs[i].named_type && repeated.contains(defs[i].name)) {
        defs[i].alias.reset();
        defs[i].rhs = defs[i].named_type;
      }
      take({nullptr, &defs[i], i == 0, suffix_of(convs, defs[i])});
    }
  }
}

}  // namespace

ef::node_ptr document_of_ormel(const pp_convs& convs, target t,
                               const std::optional<std::string>& type_aliases,
                               const ast::module_head& head, const module_groups& groups) {
  std::vector<ef::node_ptr> nodes;
  for_each_module_node(convs, t, type_aliases, head, groups,
                       [&](const module_node& n) { nodes.push_back(document_of(n)); });
  return vertical_sequence(list::insert_sep(nodes, {make_atom("")}));
}

// Each node of the module list starts a line at column 0 in a box that always breaks, where the
// engine lays it out exactly as it lays it out alone: the nodes are printed one by one as they
// are made (so that one definition's document is alive at a time), the empty atoms between
// them giving the empty lines.
std::string ocaml_of_ormel(const pp_convs& convs, target t,
                           const std::optional<std::string>& type_aliases,
                           const ast::module_head& head, const module_groups& groups) {
  std::string text;
  bool first = true;
  for_each_module_node(convs, t, type_aliases, head, groups, [&](const module_node& n) {
    if (!first) text += "\n\n";
    first = false;
    if (!n.def || !append_direct(text, n.suffix, n.is_first, *n.def))
      text += ef::pretty::to_string(*document_of(n));
  });
  return text;
}

}  // namespace ormelgen_emit::ocaml

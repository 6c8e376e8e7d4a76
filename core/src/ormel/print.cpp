/*
 * Turns schema trees into layout documents and, for type names and type expressions, into text.
 * closures walks a tree recursively, building one list, label or atom per construct and handing
 * annotation sections to its annotation printer. string_of_type_name first tries flat_printer,
 * which writes short applications directly, and falls back to the document when that gives up.
 * Both routes must produce the same text for the same input, so a change to how applications are
 * spelled has to be made in both.
 */
#include "ormel/print.h"

#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "ormel/quote.h"
#include "ormel/type_map.h"

namespace ormel::print {

namespace {

namespace ef = easy_format;
using ef::node_ptr;

// Constant-initialised, so that the text operations work even from other static initialisers.
// The module list's closing is aligned: the breaks after its empty opening and before its
// empty closing put the module between two newlines.
constexpr ef::list_param module_list = {
    false, true, false, true, false, true, true, ef::wrap::Force_breaks, 0};
constexpr ef::list_param sequence = {
    false, true, false, true, false, false, true, ef::wrap::No_breaks, 2};
// Also the annotation list and the parameter list.
constexpr ef::list_param plain_list = {
    false, true, false, true, false, true, false, ef::wrap::Wrap_atoms, 2};
constexpr ef::list_param sum_list = {
    true, true, true, false, true, true, true, ef::wrap::Wrap_atoms, 2};
constexpr ef::list_param record_list{};
constexpr ef::list_param tuple_list = {
    false, true, true, false, false, true, true, ef::wrap::Wrap_atoms, 2};
constexpr ef::list_param field_name_list = {
    false, false, false, true, false, false, true, ef::wrap::No_breaks, 2};

constexpr ef::label_param default_label{};
// Puts no blank between label and body, which keeps `f2=` against its quoted value and a cell's
// annotation against its colon.
constexpr ef::label_param tight_label{false, 2};

// Opening, separator and closing are all empty, so the children are set apart by layout alone, as
// in `inherit t`.
node_ptr horizontal_sequence(std::vector<node_ptr> children) {
  return ef::list("", "", "", sequence, std::move(children));
}

node_ptr make_var(std::string_view name) { return ef::atom(std::string("'").append(name)); }

// No parameter gives nothing, one gives its node alone, more give `(a, b)`.
void prepend(std::vector<node_ptr>& nodes, std::vector<node_ptr> params) {
  if (params.empty()) return;
  auto first = params.size() == 1 ? std::move(params.front())
                                  : ef::list("(", ",", ")", plain_list, std::move(params));
  // Parameters go in front of what is already there: `t` with two of them becomes `(a, b) t`.
  nodes.insert(nodes.begin(), std::move(first));
}

void prepend_type_param(std::vector<node_ptr>& nodes, const ast::type_param& param) {
  std::vector<node_ptr> vars;
  for (const auto& name : param) vars.push_back(make_var(name));
  prepend(nodes, std::move(vars));
}

// A field without a value prints as its bare name; a value is always quoted.
node_ptr format_prop(const ast::annot_field& f) {
  if (!f.value) return ef::atom(f.name.str());
  return ef::label(ef::atom(f.name + "="), tight_label, ef::atom(quote(*f.value)));
}

// The node formatters around one annotation printer.
class closures {
 public:
  // `names` is kept as a plain pointer, so the caller's function must outlive this object. Null
  // means that referenced names are printed unchanged.
  explicit closures(annot_printer printer, const name_printer* names = nullptr)
      : annot_printer_(std::move(printer)), names_(names) {}

  node_ptr format_full_module(const ast::full_module& m) const {
    // The head sections come first and share one list with the definitions, so module_list breaks
    // lines between them in the same way.
    auto children = format_sections(m.head.annot);
    for (const auto& item : m.body) children.push_back(format_module_item(item.def));
    return ef::list("", "", "", module_list, std::move(children));
  }

  // Prints `name` exactly as given. A caller that wants it mapped through names_ does so
  // beforehand, as the overload for ast::Name does; the arguments are mapped during the recursion.
  node_ptr format_type_name(const std::string& name, const std::vector<ast::type_ptr>& args,
                            const ast::annot& a) const {
    std::vector<node_ptr> nodes{ef::atom(name)};
    prepend_type_args(nodes, args);
    return append_annots(horizontal_sequence(std::move(nodes)), a);
  }

  node_ptr format_type_expr(const ast::type_expr& e) const {
    return std::visit([this](const auto& x) { return format(x); }, e);
  }

 private:
  std::vector<node_ptr> format_sections(const ast::annot& a) const {
    std::vector<node_ptr> nodes;
    for (const auto& section : a) nodes.push_back(annot_printer_(section));
    return nodes;
  }

  node_ptr append_annots(node_ptr node, const ast::annot& a) const {
    // An unannotated node goes back unwrapped, so it gains no label and no empty list.
    if (a.empty()) return node;
    return ef::label(std::move(node), default_label,
                     ef::list("", "", "", plain_list, format_sections(a)));
  }

  // `type t =` or, annotated, `type t <a> =`.
  node_ptr format_module_item(const ast::type_def& d) const {
    // Without an annotation the `=` shares an atom with the name, so no break can fall between
    // them. With one, it has to follow the annotation and becomes an atom of its own below.
    std::vector<node_ptr> head{ef::atom(d.annot.empty() ? d.name + " =" : d.name)};
    prepend_type_param(head, d.param);
    // Goes in after the parameters, since both are inserted at the front: `t =` becomes `'a`, `t
    // =` and then `type`, `'a`, `t =`.
    head.insert(head.begin(), ef::atom("type"));
    auto head_node = horizontal_sequence(std::move(head));
    if (!d.annot.empty()) {
      head_node =
          horizontal_sequence({append_annots(std::move(head_node), d.annot), ef::atom("=")});
    }
    return ef::label(std::move(head_node), default_label, format_type_expr(*d.expr));
  }

  void prepend_type_args(std::vector<node_ptr>& nodes,
                         const std::vector<ast::type_ptr>& args) const {
    std::vector<node_ptr> arg_nodes;
    for (const auto& arg : args) arg_nodes.push_back(format_type_expr(*arg));
    prepend(nodes, std::move(arg_nodes));
  }

  node_ptr format(const ast::Sum& s) const {
    std::vector<node_ptr> variants;
    for (const auto& v : s.variants) variants.push_back(format_variant(v));
    return append_annots(ef::list("[", "|", "]", sum_list, std::move(variants)), s.annot);
  }
  node_ptr format(const ast::Record& r) const {
    std::vector<node_ptr> fields;
    for (const auto& f : r.fields) fields.push_back(format_field(f));
    return append_annots(ef::list("{", ";", "}", record_list, std::move(fields)), r.annot);
  }
  node_ptr format(const ast::Tuple& t) const {
    std::vector<node_ptr> cells;
    for (const auto& c : t.cells) cells.push_back(format_tuple_field(c));
    return append_annots(ef::list("(", "*", ")", tuple_list, std::move(cells)), t.annot);
  }
  template <type_map::builtin_node Node>
  node_ptr format(const Node& x) const {
    // A built-in constructor holds a single type, passed on as a list of one argument, so it
    // prints like any other application, without parentheses.
    return format_type_name(type_map::builtin_name<Node>(), {x.type}, x.annot);
  }
  // A referenced name, which `names_` may print otherwise.
  node_ptr format(const ast::Name& x) const {
    const std::string name = x.inst.name.str();
    return format_type_name(names_ != nullptr ? (*names_)(name) : name, x.inst.args.to_vector(),
                            x.annot);
  }
  node_ptr format(const ast::Tvar& x) const { return make_var(x.name); }

  node_ptr format_inherit(const ast::Inherit& i) const {
    return horizontal_sequence({ef::atom("inherit"), format_type_expr(*i.type)});
  }

  // `A`, `A <a>`, `A of int`, `A <a> of int`.
  node_ptr format_variant(const ast::variant& v) const {
    if (const auto* i = std::get_if<ast::Inherit>(&v)) return format_inherit(*i);
    const auto& x = std::get<ast::Variant>(v);
    auto node = append_annots(ef::atom(std::string(x.name)), x.annot);
    if (!x.payload) return node;
    // `of` labels the payload, and that pair is the body of the case's label, so `of` stays with
    // the type and not with the name.
    return ef::label(std::move(node), default_label,
                     ef::label(ef::atom("of"), default_label, format_type_expr(*x.payload)));
  }

  // `?a <a>: int option`: no blank and no break before the colon.
  node_ptr format_field(const ast::field& f) const {
    if (const auto* i = std::get_if<ast::Inherit>(&f)) return format_inherit(*i);
    const auto& x = std::get<ast::Field>(f);
    const char* prefix = x.kind == ast::field_kind::Optional       ? "?"
                         : x.kind == ast::field_kind::With_default ? "~"
                                                                   : "";
    // The prefix is part of the name's atom and cannot be separated from it. The annotation is
    // attached before the colon is added, which gives `?a <a>:`.
    auto name = append_annots(ef::atom(prefix + x.name), x.annot);
    auto name_colon = ef::list("", "", "", field_name_list, {std::move(name), ef::atom(":")});
    return ef::label(std::move(name_colon), default_label, format_type_expr(*x.type));
  }

  // `int` or `<a>: int`.
  node_ptr format_tuple_field(const ast::cell& c) const {
    auto type = format_type_expr(*c.type);
    if (c.annot.empty()) return type;
    auto sections = ef::list("", "", "", plain_list, format_sections(c.annot));
    // The inner label joins the sections to the colon without a blank; the outer one sets the type
    // after it, as in `<a>: int`.
    return ef::label(ef::label(std::move(sections), tight_label, ef::atom(":")), default_label,
                     std::move(type));
  }

  annot_printer annot_printer_;
  const name_printer* names_;
};

// An application printed without its layout document, for the short applications that make
// up most expansion keys: a document of names, variables and built-in constructors without
// annotations has no forced break and opens its one outermost box at the start, so when its
// text stays shorter than the margin the engine prints it on one line (pretty::to_string's
// one-line rule). Gives up, leaving a partial text, as soon as either fails.
class flat_printer {
 public:
  // Text is appended to `out`, and whatever it already holds counts towards the margin, so it
  // should start empty.
  flat_printer(std::string& out, const name_printer* names) : out_(out), names_(names) {}

  // Writes arguments first and the name last: for `t` with int and string it adds `(`, `int`, `,
  // `, `string`, `) ` and `t`. On false the caller must discard the partial text.
  bool application(std::string_view name, std::span<const ast::type_ptr> args,
                   const ast::annot& a) {
    if (!a.empty()) return false;
    if (args.size() > 1) out_ += '(';
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (i > 0) out_ += ", ";
      if (!expr(*args[i])) return false;
    }
    if (args.size() > 1) out_ += ')';
    if (!args.empty()) out_ += ' ';
    // The punctuation above is appended unchecked. This final call measures the whole text so far,
    // so an overlong result is still refused.
    return add(name);
  }

 private:
  // Has to equal the layout engine's margin, or the two routes would disagree about which texts
  // fit on one line.
  static constexpr std::size_t margin = 78;

  bool expr(const ast::type_expr& e) {
    return std::visit(
        [this](const auto& x) -> bool {
          using Node = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<Node, ast::Name>) {
            // Only names met inside the arguments pass through here, so the outermost name stays
            // unmapped, as in format_type_name.
            if (names_ == nullptr) return application(x.inst.name, x.inst.args, x.annot);
            return application((*names_)(x.inst.name.str()), x.inst.args, x.annot);
          } else if constexpr (type_map::builtin_node<Node>) {
            // A span over the node's one member serves as the argument list, without building a
            // vector.
            return application(type_map::builtin_name<Node>(), {&x.type, 1}, x.annot);
          } else if constexpr (std::is_same_v<Node, ast::Tvar>) {
            out_ += '\'';
            return add(x.name);
          } else {
            // Sums, records and tuples are left to the layout engine, even when they are short.
            return false;
          }
        },
        e);
  }

  bool add(std::string_view text) {
    // The limit itself is refused: with 70 characters written, 7 more are accepted (77) but 8 are
    // not (78).
    if (out_.size() + text.size() >= margin) return false;
    out_ += text;
    return true;
  }

  std::string& out_;
  const name_printer* names_;
};

// Made on first use, so it is ready even when called from another static initialiser. It has no
// name printer and therefore cannot serve calls that pass one.
const closures& default_closures() {
  static const closures instance(default_annot);
  return instance;
}

}  // namespace

node_ptr default_annot(const ast::annot_section& section) {
  if (section.fields.empty()) return ef::atom("<" + section.name + ">");
  std::vector<node_ptr> fields;
  for (const auto& f : section.fields) fields.push_back(format_prop(f));
  // The section's name labels its fields, and the enclosing list supplies the angle brackets.
  auto body = ef::label(ef::atom(section.name.str()), default_label,
                        ef::list("", "", "", plain_list, std::move(fields)));
  return ef::list("<", "", ">", plain_list, {std::move(body)});
}

node_ptr format(const ast::full_module& m, const annot_printer& printer) {
  return closures(printer).format_full_module(m);
}

std::string string_of_type_name(const std::string& name, const std::vector<ast::type_ptr>& args,
                                const ast::annot& a, const name_printer& names) {
  std::string flat;
  // An empty function is turned into a null pointer, since calling it would throw. On failure
  // `flat` holds partial text and is dropped.
  if (flat_printer(flat, names ? &names : nullptr).application(name, args, a)) return flat;
  if (!names) return ef::pretty::to_string(*default_closures().format_type_name(name, args, a));
  // Made anew for each call, because it points at this call's `names`.
  return ef::pretty::to_string(*closures(default_annot, &names).format_type_name(name, args, a));
}

std::string string_of_type_expr(const ast::type_expr& e) {
  // Goes straight to the layout engine, since the expression may be of any kind.
  return ef::pretty::to_string(*default_closures().format_type_expr(e));
}

}  // namespace ormel::print

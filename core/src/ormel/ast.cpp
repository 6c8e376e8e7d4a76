/*
 * Turns locations into error text, reads and replaces the location or annotation of tree nodes,
 * and collects the type names used in an expression. Located failures are built in steps: the
 * location is formatted, the message is put below it, and the result is thrown as Ormel_error.
 * Edits never touch the node they are given, since subtrees are shared; they return a new node, or
 * the same pointer when nothing changes.
 */
#include "ormel/ast.h"

#include <fmt/format.h>

#include <algorithm>

#include "ormel/quote.h"

namespace ormel::ast {

namespace {

// Accessors return this by reference for nodes without an annotation, so it must outlive every
// call.
const annot no_annot;

}  // namespace

std::string string_of_loc(const loc& l) {
  return fmt::format("File {}, line {}, characters {}-{}", quote(l.fname), l.lnum, l.start_col,
                     l.end_col);
}

void error(const std::string& message) { throw Ormel_error(message); }

std::string located(const loc& l, const std::string& message) {
  return string_of_loc(l) + ":\n" + message;
}

void error_at(const loc& l, const std::string& message) { error(located(l, message)); }

const loc& loc_of_type_expr(const type_expr& e) {
  return std::visit([](const auto& node) -> const loc& { return node.loc; }, e);
}

type_ptr set_type_expr_loc(const loc& l, const type_expr& e) {
  return std::visit(
      overloaded{
          [&l](const Name& n) {
            // Reading inst_loc() before the move keeps the name's own place: a node at A with no
            // separate location, moved to L, now stores A beside L.
            return make_type(Name{l, type_inst{n.inst_loc(), n.inst.name, n.inst.args}, n.annot});
          },
          [&l](auto node) {
            // `node` is a by-value copy, so other trees sharing the original keep their location.
            node.loc = l;
            return make_type(std::move(node));
          }},
      e);
}

const annot& annot_of_type_expr(const type_expr& e) {
  return std::visit(overloaded{[](const Tvar&) -> const annot& { return no_annot; },
                               [](const auto& node) -> const annot& { return node.annot; }},
                    e);
}

const annot& annot_of_variant(const variant& v) {
  const auto* x = std::get_if<Variant>(&v);
  return x ? x->annot : no_annot;
}

const annot& annot_of_field(const field& f) {
  const auto* x = std::get_if<Field>(&f);
  return x ? x->annot : no_annot;
}

type_ptr map_annot(const annot_map& f, const type_ptr& e) {
  return std::visit(overloaded{[&e](const Tvar&) { return e; },
                               [&f](auto node) {
                                 node.annot = f(node.annot);
                                 return make_type(std::move(node));
                               }},
                    *e);
}

std::vector<const type_expr*> type_expr_children(const type_expr& e) {
  std::vector<const type_expr*> out;
  for_each_child(e, [&out](const type_expr& child) { out.push_back(&child); });
  return out;
}

bool is_required(field_kind k) { return k == field_kind::Required; }

std::vector<std::string> extract_type_names(const type_expr& e,
                                            const std::vector<std::string>& ignorable) {
  const std::vector<std::string_view> names = extract_type_name_views(e, ignorable);
  return {names.begin(), names.end()};
}

// The views point into names held by `e`, so they must not outlive it.
std::vector<std::string_view> extract_type_name_views(const type_expr& e,
                                                      const std::vector<std::string>& ignorable) {
  std::vector<std::string_view> names;
  std::vector<const type_expr*> stack;
  for_each_type_name(e, stack, [&](const ident& name) {
    if (std::find(ignorable.begin(), ignorable.end(), name) == ignorable.end())
      names.push_back(name);
  });
  // std::string_view orders bytes as unsigned values
  std::sort(names.begin(), names.end());
  // unique drops only adjacent repeats, hence the sort first: b, a, b becomes a, b, b, then a, b.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// Once a Tvar is found the test is skipped, but the fold still walks the remaining nodes.
bool is_parametrized(const type_expr& e) {
  const std::function<bool(const type_expr&, bool)> step = [](const type_expr& x, bool acc) {
    return acc || std::holds_alternative<Tvar>(x);
  };
  return fold(step, e, false);
}

}  // namespace ormel::ast

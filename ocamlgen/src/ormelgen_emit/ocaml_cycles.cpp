// OCaml accepts a recursive type abbreviation only when the cycle passes a record, a variant
// type or an object: type o = o option has no OCaml form and is refused at its definition.
#include <unordered_map>

#include "ormel/sort.h"
#include "ormelgen_emit/ocaml.h"
#include "ormelgen_emit/overloaded.h"

namespace ormelgen_emit::ocaml {

namespace ast = ormel::ast;

namespace {

using abbreviations = std::unordered_map<std::string, const ast::type_def*>;

// The abbreviations that the type expands to without passing a record or a sum: the names at
// its top, in tuples and built-in constructors, and in the arguments of abbreviations.
void unguarded_names(target t, const abbreviations& defs, const ast::type_expr& e,
                     std::vector<std::string>& names) {
  auto inner = [&](const ast::type_ptr& x) { unguarded_names(t, defs, *x, names); };
  std::visit(overloaded{
                 [](const ast::Record&) {},
                 [](const ast::Sum&) {},
                 [](const ast::Tvar&) {},
                 [&](const ast::Tuple& tu) {
                   for (const auto& c : tu.cells) inner(c.type);
                 },
                 [&](const ast::List& l) { inner(l.type); },
                 [&](const ast::Option& o) { inner(o.type); },
                 [&](const ast::Nullable& n) { inner(n.type); },
                 [&](const ast::Shared& s) { inner(s.type); },
                 // A wrap with an OCaml type stands for that type only.
                 [&](const ast::Wrap& w) {
                   if (!get_ocaml_wrap({}, t, w.loc, w.annot)) inner(w.type);
                 },
                 [&](const ast::Name& n) {
                   if (!defs.contains(n.inst.name)) return;
                   names.push_back(n.inst.name);
                   for (const auto& a : n.inst.args) inner(a);
                 },
             },
             static_cast<const ast::type_expr_variant&>(e));
}

bool is_abbreviation(const ast::type_def& d) {
  if (std::holds_alternative<ast::Record>(*d.expr) || std::holds_alternative<ast::Sum>(*d.expr))
    return false;
  // An abstract type with a module abbreviates a type of that module, which we cannot see.
  return !mapping::is_abstract(*d.expr);
}

}  // namespace

void refuse_cyclic_abbreviations(target t, const module_groups& groups) {
  abbreviations defs;
  for (const auto& [is_rec, items] : groups)
    for (const auto& item : items)
      if (is_abbreviation(item.def)) defs.emplace(item.def.name, &item.def);
  std::vector<std::pair<const ast::type_def*, std::vector<std::string>>> input;
  for (const auto& [is_rec, items] : groups) {
    for (const auto& item : items) {
      if (!defs.contains(item.def.name)) continue;
      std::vector<std::string> names;
      unguarded_names(t, defs, *item.def.expr, names);
      input.emplace_back(&item.def, std::move(names));
    }
  }
  const ormel::sort::Make<const ast::type_def*, std::string> sorter(
      {[](const ast::type_def* d) { return d->name; }, [](const std::string& s) { return s; }});
  for (const auto& group : sorter.sort(input)) {
    if (!group.is_cycle) continue;
    const auto& d = *group.items.front();
    error::error(d.loc, "Type " + d.name +
                            " is a cyclic abbreviation (not valid in OCaml): put a record or a "
                            "sum type on its cycle");
  }
}

}  // namespace ormelgen_emit::ocaml

#include "ormel/expand_names.h"

#include <fmt/format.h>

#include <stdexcept>
#include <unordered_map>

#include "ormel/predef.h"

namespace ormel::expand {

namespace {

using namespace ormel::ast;

using rename_fn = std::function<std::string(const std::string&)>;

// Rebuilds `e` with every type variable renamed by `var` and every referenced type name by
// `type`, meeting them left to right, depth first.
type_ptr map_names(const type_ptr& e, const rename_fn& var, const rename_fn& type) {
  const auto map = [&](const type_ptr& x) { return map_names(x, var, type); };
  return std::visit(
      [&](const auto& n) -> type_ptr {
        using Node = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<Node, Sum>) {
          std::vector<variant> items;
          for (const variant& v : n.variants) {
            if (const auto* c = std::get_if<Variant>(&v)) {
              items.push_back(
                  Variant{c->loc, c->name, c->annot, c->payload ? map(c->payload) : nullptr});
            } else {
              items.push_back(Inherit{std::get<Inherit>(v).loc, map(std::get<Inherit>(v).type)});
            }
          }
          return make_type(Sum{n.loc, std::move(items), n.annot});
        } else if constexpr (std::is_same_v<Node, Record>) {
          std::vector<field> items;
          for (const field& f : n.fields) {
            if (const auto* c = std::get_if<Field>(&f)) {
              items.push_back(Field{c->loc, c->name, c->kind, c->annot, map(c->type)});
            } else {
              items.push_back(Inherit{std::get<Inherit>(f).loc, map(std::get<Inherit>(f).type)});
            }
          }
          return make_type(Record{n.loc, std::move(items), n.annot});
        } else if constexpr (std::is_same_v<Node, Tuple>) {
          std::vector<cell> cells;
          for (const cell& c : n.cells) cells.push_back({c.loc, map(c.type), c.annot});
          return make_type(Tuple{n.loc, std::move(cells), n.annot});
        } else if constexpr (std::is_same_v<Node, Name>) {
          std::vector<type_ptr> args;
          for (const type_ptr& arg : n.inst.args) args.push_back(map(arg));
          return make_type(
              Name{n.loc, type_inst{n.inst.loc, type(n.inst.name), std::move(args)}, n.annot});
        } else if constexpr (std::is_same_v<Node, Tvar>) {
          return make_type(Tvar{n.loc, var(n.name)});
        } else {
          return make_type(Node{n.loc, map(n.type), n.annot});
        }
      },
      *e);
}

std::string same(const std::string& name) { return name; }

bool is_special(const std::string& name) { return !name.empty() && name[0] == '@'; }

}  // namespace

std::string var_of_int(int i) {
  std::string letter(1, static_cast<char>('a' + i % 26));
  return i / 26 == 0 ? letter : letter + std::to_string(i / 26);
}

std::vector<std::string> vars_of_int(int n) {
  std::vector<std::string> vars;
  for (int i = 0; i < n; ++i) vars.push_back(var_of_int(i));
  return vars;
}

normalised normalise(const std::vector<type_ptr>& args) {
  normalised out;
  std::unordered_map<std::string, std::string> letters(10);
  const rename_fn assign_name = [&](const std::string& var) {
    auto known = letters.find(var);
    if (known != letters.end()) return known->second;
    std::string letter = var_of_int(static_cast<int>(out.vars.size()));
    letters.emplace(var, letter);
    out.vars.emplace_back(var, letter);
    return letter;
  };
  for (const type_ptr& arg : args) out.args.push_back(map_names(arg, assign_name, same));
  return out;
}

std::vector<type_def> standardize_type_names(const std::string& prefix, std::vector<type_def> defs,
                                             type_origins& origins) {
  std::unordered_map<std::string, std::string> renaming(50);
  for (const auto& row : predef::predefined_types) renaming.emplace(row.name, row.name);
  for (const type_def& def : defs)
    if (!is_special(def.name)) renaming.emplace(def.name, def.name);

  int counter = 0;
  for (const type_def& def : defs) {
    if (renaming.contains(def.name)) continue;
    if (!is_special(def.name))
      throw std::logic_error("Assertion failed in src/expand: an unknown name is not generated");
    std::string name;
    do name = prefix + std::to_string(++counter);
    while (renaming.contains(name));
    renaming.emplace(def.name, name);
    auto origin = origins.extract(def.name);
    if (origin.empty())
      throw std::logic_error("Assertion failed in src/expand: a generated name has no origin");
    origin.key() = name;
    origins.insert(std::move(origin));
  }

  const rename_fn replace = [&](const std::string& name) {
    auto found = renaming.find(name);
    return found == renaming.end() ? name : found->second;
  };
  for (type_def& def : defs) {
    def.name = replace(def.name);
    def.expr = map_names(def.expr, same, replace);
  }
  return defs;
}

}  // namespace ormel::expand

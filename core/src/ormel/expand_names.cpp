#include "ormel/expand_names.h"

#include <fmt/format.h>

#include <stdexcept>
#include <unordered_map>

#include "ormel/predef.h"
#include "ormel/type_map.h"

namespace ormel::expand {

namespace {

using namespace ormel::ast;

using rename_fn = std::function<const std::string&(const std::string&)>;

// Rebuilds `e` with every type variable renamed by `var` and every referenced type name by
// `type`, meeting them left to right, depth first.
type_ptr map_names(const type_ptr& e, const rename_fn& var, const rename_fn& type) {
  if (const auto* v = std::get_if<Tvar>(e.get())) {
    const std::string& name = var(v->name);
    return name == v->name ? e : make_type(Tvar{v->loc, name});
  }
  return type_map::map_children(
      e, {[&](const type_ptr& x) { return map_names(x, var, type); }, true, type});
}

const std::string& same(const std::string& name) { return name; }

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
  const rename_fn assign_name = [&](const std::string& var) -> const std::string& {
    auto known = letters.find(var);
    if (known != letters.end()) return known->second;
    std::string letter = var_of_int(static_cast<int>(out.vars.size()));
    out.vars.emplace_back(var, letter);
    return letters.emplace(var, std::move(letter)).first->second;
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

  // Only generated names change.
  const rename_fn replace = [&](const std::string& name) -> const std::string& {
    if (!is_special(name)) return name;
    auto found = renaming.find(name);
    return found == renaming.end() ? name : found->second;
  };
  for (type_def& def : defs) {
    def.name = replace(def.name);
    def.expr = map_names(def.expr, same, replace);
  }
  for (auto& [name, origin] : origins)
    for (type_ptr& arg : origin.args) arg = map_names(arg, same, replace);
  return defs;
}

}  // namespace ormel::expand

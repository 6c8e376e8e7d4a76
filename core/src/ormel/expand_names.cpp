#include "ormel/expand_names.h"

#include <functional>
#include <unordered_map>

#include "ormel/type_map.h"

namespace ormel::expand {

namespace {

using namespace ormel::ast;

// Rebuilds `e` with every type variable renamed by `var`, meeting them left to right, depth
// first.
type_ptr map_vars(const type_ptr& e,
                  const std::function<const std::string&(const std::string&)>& var) {
  if (const auto* v = std::get_if<Tvar>(e.get())) {
    const std::string& name = var(v->name);
    return name == v->name ? e : make_type(Tvar{v->loc, name});
  }
  return type_map::map_children(e, {[&](const type_ptr& x) { return map_vars(x, var); }});
}

}  // namespace

std::string var_of_int(int i) {
  std::string letter(1, static_cast<char>('a' + i % 26));
  return i / 26 == 0 ? letter : letter + std::to_string(i / 26);
}

ast::type_param vars_of_int(int n) {
  ast::type_param vars;
  for (int i = 0; i < n; ++i) vars.push_back(var_of_int(i));
  return vars;
}

normalised normalise(const std::vector<type_ptr>& args) {
  normalised out;
  out.args.reserve(args.size());
  // Empty until a variable is met, which most applications hold none of.
  std::unordered_map<std::string, std::string> letters;
  const auto assign_name = [&](const std::string& var) -> const std::string& {
    auto known = letters.find(var);
    if (known != letters.end()) return known->second;
    std::string letter = var_of_int(static_cast<int>(out.vars.size()));
    out.vars.emplace_back(var, letter);
    return letters.emplace(var, std::move(letter)).first->second;
  };
  for (const type_ptr& arg : args) out.args.push_back(map_vars(arg, assign_name));
  return out;
}

}  // namespace ormel::expand

#include "ormel/deref.h"

#include <set>

namespace ormel::deref {

definitions definitions_of(const ast::module_body& body) {
  definitions defs;
  for (const auto& item : body)
    if (item.def.param.empty()) defs.emplace(item.def.name, item.def.expr);
  return defs;
}

const ast::type_expr& deref(const definitions& defs, const ast::type_expr& t) {
  std::set<std::string> seen;
  const ast::type_expr* at = &t;
  for (;;) {
    if (const auto* wrap = std::get_if<ast::Wrap>(at)) {
      at = wrap->type.get();
      continue;
    }
    const auto* name = std::get_if<ast::Name>(at);
    if (!name || !name->inst.args.empty() || !seen.insert(name->inst.name.str()).second) return *at;
    const auto def = defs.find(name->inst.name.str());
    if (def == defs.end()) return *at;
    at = def->second.get();
  }
}

}  // namespace ormel::deref

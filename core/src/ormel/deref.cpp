/*
 * Follows alias names and wraps from node to node, using a name table built on the first lookup,
 * and returns a node of the existing trees, not a copy.
 */
#include "ormel/deref.h"

#include <set>

namespace ormel::deref {

const ast::type_expr* definitions::find(std::string_view name) const {
  if (!filled_) {
    by_name_.reserve(body_.size());
    for (const auto& item : body_)
      if (item.def.param.empty()) by_name_.try_emplace(item.def.name, item.def.expr.get());
    filled_ = true;
  }
  const auto found = by_name_.find(name);
  return found == by_name_.end() ? nullptr : found->second;
}

const ast::type_expr& deref(const definitions& defs, const ast::type_expr& t) {
  std::set<std::string_view> seen;
  const ast::type_expr* at = &t;
  for (;;) {
    if (const auto* wrap = std::get_if<ast::Wrap>(at)) {
      at = wrap->type.get();
      continue;
    }
    const auto* name = std::get_if<ast::Name>(at);
    // With `a = b` and `b = a`, a walk from `a` fails this insert on meeting `a` again and stops
    // there.
    if (!name || !name->inst.args.empty() || !seen.insert(name->inst.name.view()).second)
      return *at;
    const auto* def = defs.find(name->inst.name);
    if (!def) return *at;
    at = def;
  }
}

}  // namespace ormel::deref

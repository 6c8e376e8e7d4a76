/*
 * Tells the predefined name abstract from other schema type expressions, by the expression's kind
 * first and then by its spelling.
 */
#include "ormelgen_emit/common/mapping.h"

namespace ormelgen_emit::mapping {

std::optional<std::pair<loc, ormel::ast::annot>> as_abstract(const ormel::ast::type_expr& e) {
  const auto* name = std::get_if<ormel::ast::Name>(&e);
  if (!name || name->inst.name != "abstract") return std::nullopt;
  if (!name->inst.args.empty())
    error::error(name->inst_loc(), "\"abstract\" takes no type parameters");
  return std::make_pair(name->inst_loc(), name->annot);
}

// Throws, rather than answering false, when abstract is given arguments.
bool is_abstract(const ormel::ast::type_expr& e) { return as_abstract(e).has_value(); }

}  // namespace ormelgen_emit::mapping

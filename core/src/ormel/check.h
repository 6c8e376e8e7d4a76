// Semantic checks of a freshly parsed module body: names, arities, type variables, shared
// types, duplicate constructors and fields, and inherit clauses.
#pragma once

#include <vector>

#include "ormel/ast.h"

namespace ormel::check {

// Returns when the body is sound; otherwise throws ast::Ormel_error, located, for the first
// fault in a fixed order: every naming fault first, then the definitions in source order.
// Returns, for each definition, whether its tree holds an inherit clause: the walk of every
// tree tells it, and the inheritance then need not walk the others again.
std::vector<bool> check(const ast::module_body& body);

}  // namespace ormel::check

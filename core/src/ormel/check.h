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

// Refuses the first cycle of aliases, which stands for no type (`type a = b` with `type b = a`,
// or `type a = a`): following each definition in source order, "Cyclic type definition" at
// the reference that closes the cycle. A cycle that applies a type to ever larger arguments
// gets the expansion's message for that instead. The body must have passed `check`.
void refuse_alias_cycles(const ast::module_body& body);

}  // namespace ormel::check

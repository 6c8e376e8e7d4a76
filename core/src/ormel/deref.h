// What a type expression stands for once the names of a schema's definitions and wraps are
// looked through: int for `type a = b` and `type b = int wrap`.
#pragma once

#include <map>
#include <string>

#include "ormel/ast.h"

namespace ormel::deref {

// The bodies of the definitions without parameters, by name.
using definitions = std::map<std::string, ast::type_ptr>;

definitions definitions_of(const ast::module_body& body);

// Looks through wraps and names of definitions; stops at any other node, at a name with
// arguments or without a definition, and at a name met before (a cycle of aliases).
const ast::type_expr& deref(const definitions& defs, const ast::type_expr& t);

}  // namespace ormel::deref

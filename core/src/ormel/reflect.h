// Reflection of a schema as OCaml source text that rebuilds its tree through the core library's
// `Ast` module; every location becomes `loc`, bound to `Ast.dummy_loc`.
#pragma once

#include <string>

#include "ormel/ast.h"

namespace ormel::reflect {

// Appends `<name>_head`, `<name>_body`, `<name>` and `<name>_full` to `buffer`. The name goes in
// unchecked: the caller supplies a lowercase OCaml identifier. It throws nothing of its own.
void print_full_module_def(std::string& buffer, const std::string& name, const ast::full_module& m);

}  // namespace ormel::reflect

// Monomorphising expansion: every application of a parameterized or built-in type is replaced
// by a reference to a definition generated for that application, shared by equal applications.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ormel/ast.h"

namespace ormel::expand {

// What a generated definition stands for: the type constructor applied and the arguments of
// the application, written with the definition's own parameters and generated names.
struct origin {
  std::string constructor;
  std::vector<ast::type_ptr> args;
};

// Each generated name to its origin; a name that is not a key was not generated.
using type_origins = std::unordered_map<std::string, origin>;

// An application met deeper than `max_nesting` levels into the expression being expanded, or
// whose text grows longer than `max_key_size`, fails with a located Ormel_error instead of
// exhausting the stack or memory; so do, before they are expanded, a definition that applies
// itself to ever-growing arguments and an expansion out of proportion to the body
// (expand_limits.h).
inline constexpr int max_nesting = 1500;
inline constexpr std::size_t max_key_size = 100000;

// The module's own returned definitions in source order (those without parameters, or all
// of them with `keep_parametrized`), then the generated ones in order of creation, named
// `prefix` and a number ("_1", "_2", ...) unless `debug_names` keeps their application keys.
// The body must have passed the semantic checks. Its trees are let go as the expansion goes
// (those of the definitions without parameters once expanded): a caller that has no more use
// for them moves the body in.
std::pair<ast::module_body, type_origins> expand_module_body(ast::module_body body,
                                                             const std::string& prefix = "_",
                                                             bool keep_parametrized = false,
                                                             bool debug_names = false);

}  // namespace ormel::expand

// One level of a type expression rebuilt with new types under it: the shared step of the passes
// that rename or substitute throughout a type (expansion's letters and final names, inheritance's
// parameters).
#pragma once

#include <functional>
#include <string>

#include "ormel/ast.h"

namespace ormel::type_map {

struct mapper {
  // Applied to every type directly under the node: variant payloads, field types, tuple cells,
  // type arguments, the inner type of a built-in constructor, and the types of inherit clauses
  // when `inherit_clauses` is set (otherwise those clauses stay as they are).
  std::function<ast::type_ptr(const ast::type_ptr&)> child;
  bool inherit_clauses = true;
  // The new name of a referenced type; none keeps every name.
  std::function<std::string(const std::string&)> type_name = nullptr;
};

// A type variable comes back as it is: callers decide what becomes of variables.
ast::type_ptr map_children(const ast::type_ptr& e, const mapper& m);

}  // namespace ormel::type_map

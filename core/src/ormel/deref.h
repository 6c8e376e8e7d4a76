// What a type expression stands for once the names of a schema's definitions and wraps are
// looked through: int for `type a = b` and `type b = int wrap`.
#pragma once

#include <string_view>
#include <unordered_map>

#include "ormel/ast.h"

namespace ormel::deref {

// The bodies of the definitions without parameters, by name, the first of a name counting. The
// table is filled on the first lookup: in most schemas no check ever follows an alias.
class definitions {
 public:
  // `body` must outlive the table, which refers to its names and types.
  explicit definitions(const ast::module_body& body) : body_(body) {}

  // The body of the definition named `name`, or null.
  const ast::type_expr* find(std::string_view name) const;

 private:
  const ast::module_body& body_;
  mutable std::unordered_map<std::string_view, const ast::type_expr*> by_name_;
  mutable bool filled_ = false;
};

// Looks through wraps and names of definitions; stops at any other node, at a name with
// arguments or without a definition, and at a name met before (a cycle of aliases).
const ast::type_expr& deref(const definitions& defs, const ast::type_expr& t);

}  // namespace ormel::deref

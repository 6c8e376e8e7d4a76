// One level of a type expression rebuilt with new types under it: the shared step of the passes
// that rename or substitute throughout a type (expansion's letters, inheritance's parameters);
// and the built-in constructors, between their names and their nodes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "ormel/ast.h"

namespace ormel::type_map {

struct mapper {
  // Applied to every type directly under the node: variant payloads, field types, tuple cells,
  // type arguments, the inner type of a built-in constructor, and the types of inherit clauses
  // when `inherit_clauses` is set (otherwise those clauses stay as they are).
  std::function<ast::type_ptr(const ast::type_ptr&)> child;
  bool inherit_clauses = true;
};

// A type variable comes back as it is: callers decide what becomes of variables.
ast::type_ptr map_children(const ast::type_ptr& e, const mapper& m);

// The nodes of the built-in constructors list, option, nullable, shared and wrap: an
// application of one of these names to one argument has its own node instead of a Name.
template <typename Node>
concept builtin_node = std::is_same_v<Node, ast::List> || std::is_same_v<Node, ast::Option> ||
    std::is_same_v<Node, ast::Nullable> || std::is_same_v<Node, ast::Shared> ||
    std::is_same_v<Node, ast::Wrap>;

template <builtin_node Node>
constexpr const char* builtin_name() {
  if constexpr (std::is_same_v<Node, ast::List>) return "list";
  if constexpr (std::is_same_v<Node, ast::Option>) return "option";
  if constexpr (std::is_same_v<Node, ast::Nullable>) return "nullable";
  if constexpr (std::is_same_v<Node, ast::Shared>) return "shared";
  if constexpr (std::is_same_v<Node, ast::Wrap>) return "wrap";
}

bool is_builtin(std::string_view name);

// The node of the built-in constructor `name` around `inner`; `name` must be built in.
ast::type_ptr make_builtin(std::string_view name, const ast::loc& l, ast::type_ptr inner,
                           const ast::annot& a);

}  // namespace ormel::type_map

// The predefined type names of the schema language, with their arity and, for the five
// built-in constructors, a definition as a schema tree.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ormel/ast.h"

namespace ormel::predef {

struct predefined_type {
  std::string name;
  int arity;
  std::optional<ast::type_def> def;  // only for list, option, nullable, shared, wrap
};

namespace detail {
std::vector<predefined_type> make_predefined_types();
}

// Scalars and abstract first, then the one-parameter constructors; shared by everyone.
inline const std::vector<predefined_type> predefined_types = detail::make_predefined_types();

// Type name to (arity, definition); the definitions are not copied: each stays where it is (in
// the module body, or among the predefined types) for as long as the table is used.
using table = std::unordered_map<std::string, std::pair<int, const ast::type_def*>, ast::name_hash,
                                 std::equal_to<>>;

// A fresh table holding every predefined type, for the caller to extend.
table make_table();

}  // namespace ormel::predef

// The predefined type names of the schema language, with their arity and, for the five
// built-in constructors, a definition as a schema tree.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel/ast.h"
#include "ormel/sort.h"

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

// Type name to (arity, definition), holding every predefined type when made, for its user to
// extend. Neither names nor definitions are copied: each stays where it is (in the module body,
// or among the predefined types) for as long as the table is used. Every name that a pass meets
// is looked up, so the names are found by open addressing in one array: a table with a node per
// name scatters them over memory.
class table {
 public:
  struct entry {
    std::string_view name;
    int arity;
    const ast::type_def* def;  // none for a scalar or abstract
  };

  // With room for `more` entries besides the predefined ones.
  explicit table(std::size_t more = 0);
  table(const table&) = delete;
  table& operator=(const table&) = delete;

  // The entry of `name`, or none.
  const entry* find(std::string_view name) const {
    const int at = index_.find(name);
    return at < 0 ? nullptr : &entries_[static_cast<std::size_t>(at)];
  }

  // Makes `e` the entry of its name, in place of the one before if any.
  void enter(const entry& e);

  std::size_t size() const { return count_; }

 private:
  std::vector<entry> entries_;
  std::vector<std::string_view> names_;  // the name of each entry
  sort::rank_index<std::string_view> index_{names_};
  std::size_t count_ = 0;
};

}  // namespace ormel::predef

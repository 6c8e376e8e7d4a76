// Monomorphising expansion: every application of a parameterized or built-in type is replaced
// by a reference to a definition generated for that application, shared by equal applications.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ormel/ast.h"
#include "ormel/sort.h"

namespace ormel::expand {

// What a generated definition stands for: the type constructor applied and the arguments of
// the application, written with the definition's own parameters and generated names.
struct origin {
  std::string constructor;
  std::vector<ast::type_ptr> args;
};

// Each generated name to its origin; a name that is not a key was not generated. Made once and
// then only read: every emitter looks up each definition's name, so the names are found by open
// addressing in one array (a table with a node per name scatters them over memory), and copies
// share the table.
class type_origins {
 public:
  using value_type = std::pair<std::string, origin>;
  using const_iterator = std::vector<value_type>::const_iterator;

  type_origins();
  // The names must be distinct.
  explicit type_origins(std::vector<value_type> entries);
  type_origins(std::initializer_list<value_type> entries)
      : type_origins(std::vector<value_type>(entries)) {}

  const_iterator begin() const { return table_->entries.begin(); }
  const_iterator end() const { return table_->entries.end(); }
  std::size_t size() const { return table_->entries.size(); }

  // The entry of `name`, or end().
  const_iterator find(std::string_view name) const {
    const int at = table_->index.find(name);
    return at < 0 ? end() : begin() + at;
  }

  // The origin of `name`, which must be generated (std::out_of_range otherwise).
  const origin& at(std::string_view name) const;

 private:
  struct table {
    explicit table(std::vector<value_type> e);
    std::vector<value_type> entries;
    std::vector<std::string_view> names;  // of the entries, which never move
    sort::rank_index<std::string_view> index;
  };
  std::shared_ptr<const table> table_;
};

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

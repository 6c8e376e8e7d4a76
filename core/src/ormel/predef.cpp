/*
 * Builds the list of predefined types and the name table that starts out holding them. The table's
 * constructor passes each one through enter as a view of its name and a pointer to its definition,
 * so predefined_types must be initialised before a table is made.
 */
#include "ormel/predef.h"

#include "ormel/type_map.h"

namespace ormel::predef {

namespace {

// type 'a K = 'a K, with the structural node K on the right, every location the dummy one.
template <type_map::builtin_node K>
predefined_type constructor() {
  const std::string name = type_map::builtin_name<K>();
  const ast::type_ptr var = ast::make_type(ast::Tvar{ast::dummy_loc, "a"});
  const ast::type_ptr body = ast::make_type(K{ast::dummy_loc, var, {}});
  return {name, 1, ast::type_def{ast::dummy_loc, name, {"a"}, {}, body}};
}

}  // namespace

namespace detail {

std::vector<predefined_type> make_predefined_types() {
  std::vector<predefined_type> types;
  for (const char* scalar : {"unit", "bool", "int", "float", "string", "abstract"}) {
    types.push_back({scalar, 0, std::nullopt});
  }
  types.push_back(constructor<ast::List>());
  types.push_back(constructor<ast::Option>());
  types.push_back(constructor<ast::Nullable>());
  types.push_back(constructor<ast::Shared>());
  types.push_back(constructor<ast::Wrap>());
  return types;
}

}  // namespace detail

table::table(std::size_t more) {
  entries_.reserve(predefined_types.size() + more);
  names_.reserve(predefined_types.size() + more);
  index_.reserve(predefined_types.size() + more);
  for (const auto& p : predefined_types) enter({p.name, p.arity, p.def ? &*p.def : nullptr});
}

void table::enter(const entry& e) {
  entries_.push_back(e);
  names_.push_back(e.name);
  // The name must already be in names_, because index_ works on positions in it. A negative result
  // marks a new name; a repeated one leaves count_ alone, and its older entry stays in entries_.
  if (index_.enter(entries_.size() - 1) < 0) ++count_;
}

}  // namespace ormel::predef

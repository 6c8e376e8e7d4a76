// Refusals that need the whole schema: types whose TypeScript form would merge two JSON values
// or would not compile, found by looking through aliases.
#include <fmt/format.h>

#include <set>

#include "ormel/deref.h"
#include "ormel/json_null.h"
#include "ormelts/codegen.h"

namespace ormelts::codegen {

namespace {

using ormel::deref::definitions;

// type o = o option: TypeScript's alias Option<O> (or (O | null), or O) refers to itself.
void refuse_option_of_itself(const definitions& defs, const ast::type_def& def) {
  std::set<std::string_view> seen;
  const ast::type_expr* at = def.expr.get();
  for (;;) {
    if (const auto* wrap = std::get_if<ast::Wrap>(at)) {
      at = wrap->type.get();
    } else if (const auto* option = std::get_if<ast::Option>(at)) {
      at = option->type.get();
    } else if (const auto* nullable = std::get_if<ast::Nullable>(at)) {
      at = nullable->type.get();
    } else if (const auto* name = std::get_if<ast::Name>(at)) {
      if (!name->inst.args.empty()) return;
      if (name->inst.name == def.name)
        ast::error_at(def.loc, fmt::format("type {} is an alias, option or nullable of itself, "
                                           "which TypeScript cannot declare",
                                           def.name));
      const auto* next = defs.find(name->inst.name);
      if (!next || !seen.insert(name->inst.name.view()).second) return;
      at = next;
    } else {
      return;
    }
  }
}

// int option nullable: None and null are the same TypeScript value, so one of them is lost.
void refuse_nullable_options(const definitions& defs, const ast::type_expr& t) {
  if (const auto* nullable = std::get_if<ast::Nullable>(&t);
      nullable && std::holds_alternative<ast::Option>(ormel::deref::deref(defs, *nullable->type)))
    ast::error_at(nullable->loc,
                  "a nullable option is not supported by ormelts: None and null "
                  "would be the same TypeScript value");
  ast::for_each_child(t,
                      [&](const ast::type_expr& child) { refuse_nullable_options(defs, child); });
}

}  // namespace

ormel::json_null::nulls refuse_lossy_types(const ast::module_body& items) {
  const definitions defs(items);
  for (const auto& item : items) {
    refuse_option_of_itself(defs, item.def);
    refuse_nullable_options(defs, *item.def.expr);
  }
  // After the definitions of themselves: type n = n nullable is first of all no type.
  return ormel::json_null::refuse_ambiguous_nullables(items);
}

}  // namespace ormelts::codegen

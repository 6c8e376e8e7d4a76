#include <fmt/format.h>

#include <array>
#include <set>
#include <variant>

#include "ormel/annot.h"

namespace ormel::annot {

namespace {

using allowed_names = std::array<std::set<std::string>, 6>;

struct section_rules {
  const std::string& section;
  allowed_names allowed;
};

section_rules rules_of(const annot_schema::value_type& entry) {
  section_rules rules{entry.first, {}};
  for (const auto& [target, field_name] : entry.second) {
    rules.allowed[static_cast<std::size_t>(target)].insert(field_name);
  }
  return rules;
}

void check(const section_rules& rules, annot_target target, const ast::annot& a) {
  const auto& names = rules.allowed[static_cast<std::size_t>(target)];
  for (const auto& s : a) {
    if (s.name != rules.section) continue;
    for (const auto& f : s.fields) {
      if (names.contains(f.name.str())) continue;
      ast::error_at(f.loc, fmt::format("Invalid or misplaced annotation <{} ... {}... >",
                                       rules.section, f.name));
    }
  }
}

template <typename T>
ast::fold_annot_fn<std::monostate, T> checker(const section_rules& rules, annot_target target) {
  return [&rules, target](const T&, const ast::annot& a, std::monostate done) {
    check(rules, target, a);
    return done;
  };
}

// One walk per entry, so the first entry with any error decides what is reported.
void validate_section(const section_rules& rules, const ast::ast_node& node) {
  const ast::fold_annot_fns<std::monostate> fns{
      checker<ast::module_head>(rules, annot_target::Module_head),
      checker<ast::type_def>(rules, annot_target::Type_def),
      checker<ast::type_expr>(rules, annot_target::Type_expr),
      checker<ast::variant>(rules, annot_target::Variant),
      checker<ast::cell>(rules, annot_target::Cell),
      checker<ast::field>(rules, annot_target::Field),
  };
  ast::fold_annot(fns, node, std::monostate{});
}

}  // namespace

void validate(const annot_schema& schema, const ast::ast_node& node) {
  for (const auto& entry : schema) validate_section(rules_of(entry), node);
}

}  // namespace ormel::annot

#include <fmt/format.h>

#include <array>
#include <set>
#include <utility>
#include <variant>
#include <vector>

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

// The annotations that are not empty, with their targets, in the order of the walk. Most nodes
// carry none, so each entry checks these instead of walking the tree once more.
using annotated = std::vector<std::pair<annot_target, const ast::annot*>>;

template <typename T>
ast::fold_annot_fn<std::monostate, T> collector(annotated& out, annot_target target) {
  return [&out, target](const T&, const ast::annot& a, std::monostate done) {
    if (!a.empty()) out.emplace_back(target, &a);
    return done;
  };
}

annotated annotations(const ast::ast_node& node) {
  annotated out;
  const ast::fold_annot_fns<std::monostate> fns{
      collector<ast::module_head>(out, annot_target::Module_head),
      collector<ast::type_def>(out, annot_target::Type_def),
      collector<ast::type_expr>(out, annot_target::Type_expr),
      collector<ast::variant>(out, annot_target::Variant),
      collector<ast::cell>(out, annot_target::Cell),
      collector<ast::field>(out, annot_target::Field),
  };
  ast::fold_annot(fns, node, std::monostate{});
  return out;
}

}  // namespace

// Entry by entry, so the first entry with any error decides what is reported.
void validate(const annot_schema& schema, const ast::ast_node& node) {
  if (schema.empty()) return;
  const annotated found = annotations(node);
  for (const auto& entry : schema) {
    const section_rules rules = rules_of(entry);
    for (const auto& [target, a] : found) check(rules, target, *a);
  }
}

}  // namespace ormel::annot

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

// Gathers them node before children, children left to right, as the tree's fold meets them,
// without a handler call for each of the many nodes that carry none.
class gatherer {
 public:
  annotated found;

  void node(const ast::ast_node& n) {
    std::visit([this](const auto* x) { reach(*x); }, n);
  }

 private:
  void add(annot_target target, const ast::annot& a) {
    if (!a.empty()) found.emplace_back(target, &a);
  }

  void reach(const ast::full_module& m) {
    reach(m.head);
    reach(m.body);
  }
  void reach(const ast::module_head& h) { add(annot_target::Module_head, h.annot); }
  void reach(const ast::module_body& b) {
    for (const ast::module_item& item : b) reach(item);
  }
  void reach(const ast::module_item& item) { reach(item.def); }
  void reach(const ast::type_def& d) {
    add(annot_target::Type_def, d.annot);
    reach(*d.expr);
  }
  void reach(const ast::variant& v) {
    add(annot_target::Variant, ast::annot_of_variant(v));
    if (const auto* c = std::get_if<ast::Variant>(&v)) {
      if (c->payload) reach(*c->payload);
    } else {
      reach(*std::get<ast::Inherit>(v).type);
    }
  }
  void reach(const ast::field& f) {
    add(annot_target::Field, ast::annot_of_field(f));
    std::visit([this](const auto& x) { reach(*x.type); }, f);
  }
  void reach(const ast::cell& c) {
    add(annot_target::Cell, c.annot);
    reach(*c.type);
  }
  void reach(const ast::type_expr& e) {
    add(annot_target::Type_expr, ast::annot_of_type_expr(e));
    std::visit(
        ast::overloaded{[this](const ast::Sum& s) {
                          for (const ast::variant& v : s.variants) reach(v);
                        },
                        [this](const ast::Record& r) {
                          for (const ast::field& f : r.fields) reach(f);
                        },
                        [this](const ast::Tuple& t) {
                          for (const ast::cell& c : t.cells) reach(c);
                        },
                        [this](const ast::Name& n) {
                          for (const ast::type_ptr& arg : n.inst.args) reach(*arg);
                        },
                        [](const ast::Tvar&) {}, [this](const auto& unary) { reach(*unary.type); }},
        e);
  }
};

}  // namespace

// Entry by entry, so the first entry with any error decides what is reported.
void validate(const annot_schema& schema, const ast::ast_node& node) {
  if (schema.empty()) return;
  gatherer g;
  g.node(node);
  for (const auto& entry : schema) {
    const section_rules rules = rules_of(entry);
    for (const auto& [target, a] : g.found) check(rules, target, *a);
  }
}

}  // namespace ormel::annot

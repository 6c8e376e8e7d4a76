#include "ormel/check.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ormel/predef.h"
#include "ormel/seen_names.h"
#include "ormel/type_map.h"

namespace ormel::check {

namespace {

using namespace ormel::ast;

class checker {
 public:
  explicit checker(std::size_t definitions) : table_(definitions) {}

  void add_name(const type_def& def) {
    if (table_.find(def.name) == nullptr) {
      table_.enter({def.name, static_cast<int>(def.param.size()), &def});
      return;
    }
    if (predefined_.find(def.name) != nullptr)
      error_at(def.loc, def.name + " is a predefined type, it cannot be redefined.");
    error_at(def.loc, fmt::format("Type {} is defined for the second time.", def.name));
  }

  // Whether the tree of `def` holds an inherit clause.
  bool check_def(const type_def& def) {
    bound_ = &def.param;
    inherits_ = false;
    check_type_expr(*def.expr);
    return inherits_;
  }

 private:
  void check_type_expr(const type_expr& e) {
    std::visit([&](const auto& node) { check_node(node); }, e);
  }

  void check_node(const Sum& s) {
    const std::size_t repeat = first_repeat<Variant>(s.variants);
    for (std::size_t i = 0; i < s.variants.size(); ++i) {
      const variant& v = s.variants[i];
      if (const auto* c = std::get_if<Variant>(&v)) {
        if (i == repeat)
          error_at(c->loc, "Multiple definitions of the same variant constructor " + c->name);
        if (c->payload) check_type_expr(*c->payload);
      } else {
        check_type_expr(*std::get<Inherit>(v).type);
      }
    }
    check_inheritance(s.loc, /*is_sum=*/true, clauses(s.variants));
  }

  void check_node(const Record& r) {
    const std::size_t repeat = first_repeat<Field>(r.fields);
    for (std::size_t i = 0; i < r.fields.size(); ++i) {
      const field& f = r.fields[i];
      if (const auto* c = std::get_if<Field>(&f)) {
        if (i == repeat) error_at(c->loc, "Multiple definitions of the same field " + c->name);
        check_type_expr(*c->type);
      } else {
        check_type_expr(*std::get<Inherit>(f).type);
      }
    }
    check_inheritance(r.loc, /*is_sum=*/false, clauses(r.fields));
  }

  void check_node(const Tuple& t) {
    for (const cell& c : t.cells) check_type_expr(*c.type);
  }
  void check_node(const List& n) { check_type_expr(*n.type); }
  void check_node(const Option& n) { check_type_expr(*n.type); }
  void check_node(const Nullable& n) { check_type_expr(*n.type); }
  void check_node(const Wrap& n) { check_type_expr(*n.type); }

  void check_node(const Shared& n) {
    if (is_parametrized(*n.type)) error_at(n.loc, "Shared type cannot be polymorphic");
    check_type_expr(*n.type);
  }

  void check_node(const Name& n) {
    const Name::applied& inst = n.inst;
    if (type_map::is_builtin(inst.name))
      throw std::logic_error("Assertion failed in src/check: a name node for " + inst.name);
    const auto* entry = table_.find(inst.name.view());
    if (entry == nullptr) error_at(n.inst_loc(), "Undefined type " + inst.name);
    const int params = entry->arity;
    const auto args = static_cast<int>(inst.args.size());
    if (args != params)
      error_at(n.inst_loc(),
               fmt::format("Type {} was defined to take {} parameters, but {} argument{}.",
                           inst.name, params, args, args <= 1 ? " is given" : "s are given"));
    for (const type_ptr& arg : inst.args) check_type_expr(*arg);
  }

  void check_node(const Tvar& v) {
    if (std::find(bound_->begin(), bound_->end(), v.name) == bound_->end())
      error_at(v.loc, "Unbound type variable '" + v.name);
  }

  // The place of the first item named like an item before it, or the number of items when
  // there is none: the error is raised when the walk comes there, after the items before it
  // have been checked.
  template <typename Named, typename Items>
  std::size_t first_repeat(const Items& items) {
    seen_.clear();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (const auto* c = std::get_if<Named>(&items[i]); c != nullptr && seen_.add(c->name.view()))
        return i;
    return items.size();
  }

  template <typename Item>
  static std::vector<const type_expr*> clauses(const shared_array<Item>& items) {
    std::vector<const type_expr*> out;
    for (const Item& item : items)
      if (const auto* clause = std::get_if<Inherit>(&item)) out.push_back(clause->type.get());
    return out;
  }

  // Follows every inherit clause of the node at `at`, one path at a time and depth first,
  // down to the types it reaches. An explicit stack keeps long chains of inheritance off
  // the call stack; a marker closes the definition that a name led into.
  void check_inheritance(const loc& at, bool is_sum, const std::vector<const type_expr*>& items) {
    inherits_ = inherits_ || !items.empty();
    const char* kind = is_sum ? "variant" : "record";
    auto& done = is_sum ? followed_by_sums_ : followed_by_records_;
    std::vector<step> stack;
    push_clauses(stack, items);
    std::unordered_set<std::string_view> chain;
    while (!stack.empty()) {
      const step s = stack.back();
      stack.pop_back();
      if (s.follow == nullptr) {
        chain.erase(s.leave);
        done.insert(s.leave);
        continue;
      }
      const type_expr& e = *s.follow;
      if (const auto* sum = std::get_if<Sum>(&e)) {
        if (!is_sum) error_at(at, "Cannot inherit from non-record type");
        push_clauses(stack, clauses(sum->variants));
      } else if (const auto* record = std::get_if<Record>(&e)) {
        if (is_sum) error_at(at, "Cannot inherit from non-variant type");
        push_clauses(stack, clauses(record->fields));
      } else if (const auto* name = std::get_if<Name>(&e)) {
        const Name::applied& inst = name->inst;
        if (chain.contains(inst.name.view())) error_at(at, "Cyclic inheritance");
        const auto* entry = table_.find(inst.name.view());
        if (entry == nullptr) error_at(name->inst_loc(), "Undefined type " + inst.name);
        const type_def* def = entry->def;
        // A name once followed to its end without fault would be followed without fault
        // again, whatever the chain: remembering it keeps diamond-shaped inheritance linear.
        if (def == nullptr || done.contains(entry->name)) continue;
        chain.insert(entry->name);
        stack.push_back({nullptr, entry->name});
        stack.push_back({def->expr.get(), {}});
      } else if (std::holds_alternative<Tvar>(e)) {
        error_at(at, "Cannot inherit from a type variable");
      } else {
        error_at(at, fmt::format("Cannot inherit from non-{} type", kind));
      }
    }
  }

  struct step {
    const type_expr* follow;  // an expression to follow, or none and
    std::string_view leave;   // the name whose definition has been followed to its end
  };

  static void push_clauses(std::vector<step>& stack, const std::vector<const type_expr*>& items) {
    for (auto clause = items.rbegin(); clause != items.rend(); ++clause)
      stack.push_back({*clause, {}});
  }

  // Names are seen where they stand, in the body or among the predefined types.
  predef::table table_;
  const predef::table predefined_;
  const type_param* bound_ = nullptr;
  bool inherits_ = false;  // in the tree being checked
  seen_names seen_;        // the names of the items of one record or sum, kept for the next
  std::unordered_set<std::string_view> followed_by_sums_, followed_by_records_;
};

}  // namespace

std::vector<bool> check(const module_body& body) {
  checker c(body.size());
  for (const module_item& item : body) c.add_name(item.def);
  std::vector<bool> inherits(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) inherits[i] = c.check_def(body[i].def);
  return inherits;
}

}  // namespace ormel::check

#include "ormel/inherit.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "ormel/expand_limits.h"
#include "ormel/failure.h"
#include "ormel/nesting.h"
#include "ormel/parser.h"
#include "ormel/predef.h"
#include "ormel/sort.h"
#include "ormel/type_map.h"

namespace ormel::inherit {

namespace {

using namespace ormel::ast;

// Type variable to the expression that replaces it; the first pair of a name counts.
using substitution = std::vector<std::pair<std::string, type_ptr>>;

// The name of a written variant or field; none for an inherit clause.
std::optional<std::string_view> item_name(const variant& item) {
  const auto* v = std::get_if<Variant>(&item);
  return v != nullptr ? std::optional<std::string_view>(v->name) : std::nullopt;
}
std::optional<std::string_view> item_name(const field& item) {
  const auto* f = std::get_if<Field>(&item);
  return f != nullptr ? std::optional<std::string_view>(f->name) : std::nullopt;
}

// Keeps only the last occurrence of each name, the survivors in their relative order.
template <typename Item>
std::vector<Item> keep_last_defined(std::vector<Item> items) {
  std::unordered_set<std::string_view> seen(items.size());
  std::vector<bool> kept(items.size(), true);
  for (std::size_t i = items.size(); i-- > 0;) {
    const auto name = item_name(items[i]);
    kept[i] = !name || seen.insert(*name).second;
  }
  std::vector<Item> out;
  out.reserve(items.size() - std::count(kept.begin(), kept.end(), false));
  for (std::size_t i = 0; i < items.size(); ++i)
    if (kept[i]) out.push_back(std::move(items[i]));
  return out;
}

class expander {
 public:
  expander(const module_body& body, bool inherit_fields, bool inherit_variants)
      : body_(body),
        table_(body.size()),
        fields_(inherit_fields),
        variants_(inherit_variants),
        budget_(body.size()) {
    for (const module_item& item : body)
      table_.enter({item.def.name, static_cast<int>(item.def.param.size()), &item.def});
  }

  // Rebuilds `e` with its inherit clauses expanded and its type variables left in place;
  // `deref` is set when `e` is what an inherit clause names, so that a name must be followed to
  // its definition. Unchanged subtrees are shared, not copied.
  type_ptr subst(bool deref, const type_ptr& e) {
    const nesting guard = deeper(e);
    spend(*e);
    return std::visit([&](const auto& node) { return rebuild(deref, e, node); }, *e);
  }

  // Whether the tree of `def` holds an inherit clause: without one there is nothing to expand.
  bool holds_clause(const type_def& def) const { return with_clauses_.contains(&def); }

  // The definition, which holds a clause, as a clause that led to it expanded it, when that is
  // also what it expands to as written (unless it is an alias, which a clause follows to its
  // target); none otherwise.
  type_ptr expanded(const type_def& def) const {
    if (std::holds_alternative<Name>(*def.expr)) return nullptr;
    const auto* entry = table_.find(def.name);
    const auto known = expanded_.find(def.name);
    if (entry == nullptr || known == expanded_.end() || entry->def == nullptr ||
        entry->def->expr != def.expr)
      return nullptr;
    return known->second;
  }

  // Following a long chain of inheritance from its first link recurses once per link. So the
  // definitions that clauses lead to are expanded first, last link first, and every link is
  // then met already expanded. A failure is left for the ordered pass. Definitions are told by
  // their place in the body (its names are distinct); a name of none, predefined or undefined,
  // leads nowhere further. An alias that no clause reaches is not followed: its definition may
  // stand for no finite type, which the expansion refuses with its cause.
  void expand_targets_first(const module_body& body, const std::vector<bool>* inherits) {
    std::vector<std::string_view> names;
    names.reserve(body.size());
    for (const module_item& item : body) names.push_back(item.def.name);
    const sort::rank_index<std::string_view> rank(names);
    // The targets of each definition in one list, from `starts[d]` up to `starts[d + 1]`; an
    // alias's own target comes first.
    std::vector<std::string_view> targets;
    std::vector<std::size_t> starts{0};
    starts.reserve(body.size() + 1);
    std::vector<bool> is_alias(body.size(), false), reached(body.size(), false);
    std::vector<std::size_t> reached_by_clause;
    for (std::size_t i = 0; i < body.size(); ++i) {
      const type_def& def = body[i].def;
      is_alias[i] = std::holds_alternative<Name>(*def.expr);
      if (inherits != nullptr && !(*inherits)[i]) {
        // Without a clause, only an alias leads anywhere.
        if (is_alias[i]) targets.push_back(std::get<Name>(*def.expr).inst.name.view());
      } else if (collect_targets(*def.expr, true, targets)) {
        with_clauses_.insert(&def);
      }
      for (std::size_t t = starts.back() + (is_alias[i] ? 1 : 0); t < targets.size(); ++t)
        if (const int d = rank.find(targets[t]); d >= 0 && !reached[static_cast<std::size_t>(d)]) {
          reached[static_cast<std::size_t>(d)] = true;
          reached_by_clause.push_back(static_cast<std::size_t>(d));
        }
      starts.push_back(targets.size());
    }
    // A reached alias leads on to its target.
    while (!reached_by_clause.empty()) {
      const std::size_t d = reached_by_clause.back();
      reached_by_clause.pop_back();
      if (!is_alias[d]) continue;
      if (const int t = rank.find(targets[starts[d]]);
          t >= 0 && !reached[static_cast<std::size_t>(t)]) {
        reached[static_cast<std::size_t>(t)] = true;
        reached_by_clause.push_back(static_cast<std::size_t>(t));
      }
    }
    std::vector<bool> seen(body.size(), false);
    std::unordered_set<std::string_view> seen_elsewhere;
    // (definition, its next target), or (-1, a target naming none, reached as it is a target)
    std::vector<std::pair<int, std::size_t>> stack;
    for (std::size_t first = 0; first < body.size(); ++first) {
      if (seen[first]) continue;
      seen[first] = true;
      stack.emplace_back(static_cast<int>(first), starts[first]);
      while (!stack.empty()) {
        auto& [d, next] = stack.back();
        if (d < 0) {
          expand_quietly(std::string(targets[next]));
          stack.pop_back();
          continue;
        }
        const auto at = static_cast<std::size_t>(d);
        if (next < starts[at + 1]) {
          const std::size_t t = next++;
          const int successor = rank.find(targets[t]);
          if (successor < 0) {
            if (seen_elsewhere.insert(targets[t]).second) stack.emplace_back(-1, t);
          } else if (!seen[static_cast<std::size_t>(successor)]) {
            seen[static_cast<std::size_t>(successor)] = true;
            stack.emplace_back(successor, starts[static_cast<std::size_t>(successor)]);
          }
          continue;
        }
        if (reached[at]) expand_quietly(body[at].def.name);
        stack.pop_back();
      }
    }
  }

 private:
  // A tree that inheritance makes deeper than the parser allows is refused where it stands.
  nesting deeper(const type_ptr& e) {
    if (depth_ == parser::max_type_depth)
      error_at(loc_of_type_expr(*e), parser::too_deep_message());
    return nesting(depth_);
  }

  // Splicing what clauses lead to, through parameterized aliases that each apply the one
  // before to a larger argument, can make a tree that doubles with every link: the work is
  // bounded as the expansion's is, and refused at the outermost application followed.
  void spend(const type_expr& e) {
    if (budget_.spend([this] {
          std::size_t nodes = 0;
          for (const module_item& item : body_) nodes += expand::tree_size(*item.def.expr);
          return nodes;
        }))
      return;
    if (outermost_ == nullptr)
      expand::refuse_work(loc_of_type_expr(e), "this type", budget_.limit());
    expand::refuse_work(outermost_->loc, "this application of type " + outermost_->inst.name.str(),
                        budget_.limit());
  }

  type_ptr rebuild(bool, const type_ptr& e, const Sum& n) {
    if (!has_clause(n.variants)) return children(e);
    std::vector<variant> items;
    for (const variant& v : n.variants)
      for (variant& out : subst_variant(v)) items.push_back(std::move(out));
    if (variants_) items = keep_last_defined(std::move(items));
    return make_type(Sum{n.loc, std::move(items), n.annot});
  }

  type_ptr rebuild(bool, const type_ptr& e, const Record& n) {
    if (!has_clause(n.fields)) return children(e);
    std::vector<field> items;
    for (const field& f : n.fields)
      for (field& out : subst_field(f)) items.push_back(std::move(out));
    if (fields_) items = keep_last_defined(std::move(items));
    return make_type(Record{n.loc, std::move(items), n.annot});
  }

  type_ptr rebuild(bool, const type_ptr& e, const Tuple&) { return children(e); }

  // The node with the types under it expanded, shared when none changes. Without an inherit
  // clause there is nothing to splice, and the written names are distinct (the checks refuse
  // repeats), so that keeping the last of each name has nothing to drop.
  type_ptr children(const type_ptr& e) {
    return type_map::map_children(e, {[&](const type_ptr& t) { return subst(false, t); }});
  }

  template <typename Item>
  static bool has_clause(const shared_array<Item>& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const Item& item) { return std::holds_alternative<Inherit>(item); });
  }

  template <type_map::builtin_node Node>
  type_ptr rebuild(bool, const type_ptr& e, const Node& n) {
    type_ptr inner = subst(false, n.type);
    if (inner == n.type) return e;
    return make_type(Node{n.loc, std::move(inner), n.annot});
  }

  type_ptr rebuild(bool deref, const type_ptr& e, const Name& n) {
    const Name::applied& inst = n.inst;
    if (inst.args.size() == 1 && type_map::is_builtin(inst.name))
      return type_map::make_builtin(inst.name, n.loc, subst(false, inst.args[0]), n.annot);
    std::vector<type_ptr> args;
    for (const type_ptr& arg : inst.args) args.push_back(subst(false, arg));
    if (deref) {
      if (outermost_ != nullptr) return follow(inst.name.str(), args);
      outermost_ = &n;
      type_ptr followed = follow(inst.name.str(), args);
      outermost_ = nullptr;
      return followed;
    }
    if (args == inst.args) return e;
    return make_type(Name{n.loc, type_inst{n.inst_loc(), inst.name, std::move(args)}, n.annot});
  }

  type_ptr rebuild(bool, const type_ptr& e, const Tvar&) { return e; }

  // The definition of `name` applied to `args`, expanded. The definition is expanded once, with
  // its parameters in place, and each application then only replaces them: a definition that
  // many clauses reach, along however many paths, is expanded once.
  type_ptr follow(const std::string& name, const std::vector<type_ptr>& args) {
    const auto& [def, expanded] = expand_once(name);
    substitution s;
    for (std::size_t i = 0; i < def->param.size() && i < args.size(); ++i)
      s.emplace_back(def->param[i], args[i]);
    if (!s.empty()) return replace_vars(s, expanded);
    // Shared here, but every clause's copy is written out where the tree is read: a chain of
    // records that each inherit the one before costs the square of its length.
    count(*expanded);
    return expanded;
  }

  // The definition of `name`, and its tree expanded with its parameters in place, once.
  std::pair<const type_def*, type_ptr> expand_once(const std::string& name) {
    const auto* entry = table_.find(name);
    if (entry == nullptr) throw Failure("Missing type definition for " + name);
    const type_def* def = entry->def;
    if (def == nullptr) throw Failure("Cannot inherit from type " + name);
    if (const auto failed = failures_.find(name); failed != failures_.end())
      throw Failure(failed->second);
    auto known = expanded_.find(name);
    if (known == expanded_.end()) {
      try {
        known = expanded_.emplace(name, subst(true, def->expr)).first;
      } catch (const Failure& e) {
        failures_.emplace(name, e.what());
        throw;
      }
    }
    return {def, known->second};
  }

  // Spends one for each type expression of `e`, stopping at the limit: the tree, built under
  // the depth limit, may share subtrees that it holds many times.
  void count(const type_expr& e) {
    spend(e);
    for_each_child(e, [&](const type_expr& x) { count(x); });
  }

  // `e` with every type variable that `s` binds replaced, except inside the inherit clauses
  // that stay in the tree: those stay as they were written.
  type_ptr replace_vars(const substitution& s, const type_ptr& e) {
    const nesting guard = deeper(e);
    spend(*e);
    if (const auto* v = std::get_if<Tvar>(e.get())) {
      for (const auto& [name, replacement] : s)
        if (name == v->name) return replacement;
      return e;
    }
    return type_map::map_children(e, {[&](const type_ptr& x) { return replace_vars(s, x); },
                                      /*inherit_clauses=*/false});
  }

  std::vector<field> subst_field(const field& item) {
    if (const auto* f = std::get_if<Field>(&item))
      return {Field{f->loc, f->name, f->kind, f->annot, subst(false, f->type)}};
    const type_ptr inherited = subst(true, std::get<Inherit>(item).type);
    const auto* record = std::get_if<Record>(inherited.get());
    if (record == nullptr) throw Failure("Not a record type");
    if (!fields_) return {item};
    return record->fields.to_vector();
  }

  std::vector<variant> subst_variant(const variant& item) {
    if (const auto* v = std::get_if<Variant>(&item)) {
      if (!v->payload) return {item};
      return {Variant{v->loc, v->name, v->annot, subst(false, v->payload)}};
    }
    const type_ptr inherited = subst(true, std::get<Inherit>(item).type);
    const auto* sum = std::get_if<Sum>(inherited.get());
    if (sum == nullptr) throw Failure("Not a sum type");
    if (!variants_) return {item};
    return sum->variants.to_vector();
  }

  // The names that inherit clauses of `e` lead to, and the aliased name when `e` is a name;
  // whether `e` holds an inherit clause.
  static bool collect_targets(const type_expr& e, bool top, std::vector<std::string_view>& names) {
    bool clause = false;
    if (const auto* n = std::get_if<Name>(&e)) {
      if (top) names.push_back(n->inst.name.view());
      for (const type_ptr& arg : n->inst.args) clause |= collect_targets(*arg, false, names);
    } else if (const auto* sum = std::get_if<Sum>(&e)) {
      for (const variant& v : sum->variants) {
        if (const auto* c = std::get_if<Variant>(&v)) {
          if (c->payload) clause |= collect_targets(*c->payload, false, names);
        } else {
          collect_targets(*std::get<Inherit>(v).type, true, names);
          clause = true;
        }
      }
    } else if (const auto* record = std::get_if<Record>(&e)) {
      for (const field& f : record->fields) {
        const type_ptr& t =
            std::visit([](const auto& item) -> const type_ptr& { return item.type; }, f);
        const bool inherited = std::holds_alternative<Inherit>(f);
        clause |= collect_targets(*t, inherited, names) || inherited;
      }
    } else if (const auto* tuple = std::get_if<Tuple>(&e)) {
      for (const cell& c : tuple->cells) clause |= collect_targets(*c.type, false, names);
    } else if (!std::holds_alternative<Tvar>(e)) {
      std::visit(
          [&](const auto& n) {
            if constexpr (requires { n.type; }) clause = collect_targets(*n.type, false, names);
          },
          e);
    }
    return clause;
  }

  void expand_quietly(const std::string& name) {
    if (table_.find(name) == nullptr) return;
    try {
      expand_once(name);
    } catch (const Failure&) {
    }
  }

  const module_body& body_;
  predef::table table_;  // names seen in the body, which outlives the expander
  bool fields_, variants_;
  int depth_ = 0;
  expand::work_budget budget_;
  const Name* outermost_ = nullptr;  // the outermost application being followed
  // Each definition that clauses reached, expanded with its parameters in place, or the
  // message with which its expansion failed: it fails the same way wherever it is reached.
  std::unordered_map<std::string, type_ptr> expanded_;
  std::unordered_map<std::string, std::string> failures_;
  // The definitions of the body that hold an inherit clause.
  std::unordered_set<const type_def*> with_clauses_;
};

}  // namespace

module_body expand_module_body(module_body body, bool inherit_fields, bool inherit_variants,
                               const std::vector<bool>* inherits) {
  expander x(body, inherit_fields, inherit_variants);
  x.expand_targets_first(body, inherits);
  // Every tree is expanded before any is replaced: the expander reads the body as written. A
  // definition without a clause keeps its tree, which is not even read, and its item is not
  // copied.
  std::vector<std::pair<std::size_t, type_ptr>> replaced;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const type_def& def = body[i].def;
    if (!x.holds_clause(def)) continue;
    type_ptr expr = x.expanded(def);
    if (!expr) expr = x.subst(false, def.expr);
    if (expr != def.expr) replaced.emplace_back(i, std::move(expr));
  }
  for (auto& [i, expr] : replaced) body[i].def.expr = std::move(expr);
  return body;
}

}  // namespace ormel::inherit

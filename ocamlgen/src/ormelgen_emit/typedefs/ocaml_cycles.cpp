// OCaml accepts a recursive type abbreviation only when the cycle passes a record, a variant
// type or an object, and at its own parameters only: type o = o option and
// type 'a t = [ A of 'a list t ] have no OCaml form and are refused at their definition.
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "ormel/sort.h"
#include "ormelgen_emit/typedefs/ocaml.h"
#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::ocaml {

namespace ast = ormel::ast;

namespace {

using abbreviations = std::unordered_map<std::string, const ast::type_def*>;

// How OCaml's check of cyclic abbreviations meets a definition's name.
enum class kind {
  // Expanded to its body.
  abbreviation,
  // A polymorphic variant or an object type: a cycle through it is valid, unless it is defined
  // in the same recursive group, where it is not yet known as one.
  structural,
  // Not expanded, but looked into: every argument of a record, a classic sum or a type of another
  // module counts as its cycle, as for list (type t = t box is cyclic).
  nominal,
};

kind kind_of(target t, const ast::type_def& d) {
  if (const auto* r = std::get_if<ast::Record>(d.expr.get()))
    return get_ocaml_record(t, r->annot) == ocaml_record::Object ? kind::structural : kind::nominal;
  if (const auto* s = std::get_if<ast::Sum>(d.expr.get()))
    return ocaml_sum_kind(t, *s) == ocaml_sum::Poly ? kind::structural : kind::nominal;
  // An abstract type with a module abbreviates a type of that module, which we cannot see.
  return mapping::is_abstract(*d.expr) ? kind::nominal : kind::abbreviation;
}

// Each definition's kind and the place of its group in the module.
using kinds = std::unordered_map<std::string, std::pair<kind, std::size_t>>;

// An abbreviation that a type expands to, and the first type applied on the way that OCaml
// looks into without expanding it (none for built-in constructors and tuples).
struct reached {
  std::string name;
  std::string through;
};

// The abbreviations that the type expands to without passing a record or a sum: the names at
// its top, in tuples and built-in constructors, and in the arguments of abbreviations and of
// nominal types. `group` is the place of the expression's group.
void unguarded_names(target t, const kinds& defs, std::size_t group, const ast::type_expr& e,
                     const std::string& through, std::vector<reached>& names) {
  auto inner = [&](const ast::type_ptr& x) { unguarded_names(t, defs, group, *x, through, names); };
  std::visit(overloaded{
                 [](const ast::Record&) {},
                 [](const ast::Sum&) {},
                 [](const ast::Tvar&) {},
                 [&](const ast::Tuple& tu) {
                   for (const auto& c : tu.cells) inner(c.type);
                 },
                 [&](const ast::List& l) { inner(l.type); },
                 [&](const ast::Option& o) { inner(o.type); },
                 [&](const ast::Nullable& n) { inner(n.type); },
                 [&](const ast::Shared& s) { inner(s.type); },
                 // A wrap with an OCaml type stands for that type only.
                 [&](const ast::Wrap& w) {
                   if (!get_ocaml_wrap({}, t, w.loc, w.annot)) inner(w.type);
                 },
                 [&](const ast::Name& n) {
                   const auto found = defs.find(n.inst.name.str());
                   // Predefined types are nominal.
                   kind k = found == defs.end() ? kind::nominal : found->second.first;
                   if (k == kind::structural && found->second.second == group) k = kind::nominal;
                   if (k == kind::structural) return;
                   if (k == kind::abbreviation) names.push_back({n.inst.name.str(), through});
                   const std::string& next =
                       k == kind::nominal && through.empty() ? n.inst.name.str() : through;
                   for (const auto& a : n.inst.args)
                     unguarded_names(t, defs, group, *a, next, names);
                 },
             },
             static_cast<const ast::type_expr_variant&>(e));
}

// What a type variable of an expanded abbreviation stands for: the abbreviation's parameters are
// bound to the arguments of its use, which belong to the enclosing scope. The definition being
// checked has no scope: its variables are its own parameters.
struct scope {
  const ast::type_param& params;
  const ast::shared_array<ast::type_ptr>& args;
  const scope* outer;
};

std::pair<const ast::type_expr*, const scope*> resolve(const ast::type_expr* e, const scope* s) {
  while (const auto* v = std::get_if<ast::Tvar>(e)) {
    if (!s) break;
    const auto i = std::distance(s->params.begin(), std::ranges::find(s->params, v->name));
    e = s->args.at(static_cast<std::size_t>(i)).get();
    s = s->outer;
  }
  return {e, s};
}

// Whether d's body, with the abbreviations of its group expanded as OCaml expands them, uses d
// at other arguments than its own parameters (OCaml requires recursive abbreviations to be
// regular). Records and classic sums are not expanded, but the arguments given to them are
// looked into.
class irregular_use {
 public:
  irregular_use(target t, const abbreviations& group, const ast::type_def& d)
      : t_(t), group_(group), d_(d) {}

  bool operator()() { return in(*d_.expr, nullptr); }

 private:
  bool in(const ast::type_expr& e, const scope* s) {
    auto inner = [&](const ast::type_ptr& x) { return in(*x, s); };
    auto any = [&](const auto& items, auto type_of) {
      return std::ranges::any_of(items, [&](const auto& i) { return inner(type_of(i)); });
    };
    auto payload = [](const auto& i) -> const ast::type_ptr& {
      return std::visit(overloaded{[](const ast::Variant& v) -> const ast::type_ptr& {
                                     return v.payload;
                                   },
                                   [](const ast::Field& f) -> const ast::type_ptr& {
                                     return f.type;
                                   },
                                   [](const ast::Inherit& h) -> const ast::type_ptr& {
                                     return h.type;
                                   }},
                        i);
    };
    return std::visit(
        overloaded{
            [&](const ast::Record& r) { return any(r.fields, payload); },
            [&](const ast::Sum& su) {
              return std::ranges::any_of(su.variants, [&](const auto& v) {
                const auto& x = payload(v);
                return x && inner(x);
              });
            },
            [](const ast::Tvar&) { return false; },
            [&](const ast::Tuple& tu) {
              return any(tu.cells, [](const ast::cell& c) -> const ast::type_ptr& {
                return c.type;
              });
            },
            [&](const ast::List& l) { return inner(l.type); },
            [&](const ast::Option& o) { return inner(o.type); },
            [&](const ast::Nullable& n) { return inner(n.type); },
            [&](const ast::Shared& sh) { return inner(sh.type); },
            [&](const ast::Wrap& w) {
              return !get_ocaml_wrap({}, t_, w.loc, w.annot) && inner(w.type);
            },
            [&](const ast::Name& n) { return use(n.inst, s); },
        },
        static_cast<const ast::type_expr_variant&>(e));
  }

  bool use(const ast::Name::applied& inst, const scope* s) {
    if (inst.name == d_.name) {
      for (std::size_t i = 0; i < inst.args.size(); ++i) {
        const auto [arg, where] = resolve(inst.args[i].get(), s);
        const auto* v = std::get_if<ast::Tvar>(arg);
        if (where || !v || v->name != d_.param.at(i)) return true;
      }
    } else if (const auto it = group_.find(inst.name.str());
               it != group_.end() && std::ranges::find(expanding_, inst.name) == expanding_.end()) {
      expanding_.push_back(inst.name.str());
      const scope inner{it->second->param, inst.args, s};
      const bool found = in(*it->second->expr, &inner);
      expanding_.pop_back();
      if (found) return true;
    }
    return std::ranges::any_of(inst.args, [&](const ast::type_ptr& a) { return in(*a, s); });
  }

  target t_;
  const abbreviations& group_;
  const ast::type_def& d_;
  std::vector<std::string> expanding_;
};

// A definition that OCaml writes as an abbreviation: any but a record or a classic sum (an
// abstract type has no cycle to expand).
bool is_manifest(target t, const ast::type_def& d) { return kind_of(t, d) != kind::nominal; }

// The first type applied on an edge between two definitions of a cycle, which is therefore on a
// cycle of each; none when every edge passes built-in constructors and tuples only.
std::string applied_on_cycle(
    const std::vector<std::pair<const ast::type_def*, std::vector<reached>>>& reaches,
    const std::vector<const ast::type_def*>& cycle) {
  std::unordered_set<std::string_view> on_cycle;
  for (const auto* d : cycle) on_cycle.insert(d->name);
  for (const auto& [def, names] : reaches) {
    if (!on_cycle.contains(def->name)) continue;
    for (const auto& r : names)
      if (!r.through.empty() && on_cycle.contains(r.name)) return r.through;
  }
  return {};
}

void refuse_irregular_abbreviations(target t, const module_groups& groups) {
  for (const auto& [is_rec, items] : groups) {
    if (!is_rec) continue;
    abbreviations group;
    for (const auto& item : items)
      if (is_manifest(t, item.def)) group.emplace(item.def.name, &item.def);
    for (const auto& item : items) {
      const auto& d = item.def;
      if (d.param.empty() || !group.contains(d.name) || !irregular_use(t, group, d)()) continue;
      std::string own;
      for (const std::string_view p : d.param) (own += own.empty() ? "'" : ", '") += p;
      if (d.param.size() > 1) own = "(" + own + ")";
      error::error(d.loc, "Type " + d.name +
                              " is a recursive abbreviation used at other arguments than its "
                              "parameters (not valid in OCaml): use it as " +
                              own + " " + d.name +
                              " on its cycle, or put a record or a classic sum type there");
    }
  }
}

}  // namespace

void refuse_cyclic_abbreviations(target t, const module_groups& groups) {
  kinds defs;
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (const auto& item : groups[g].second)
      defs.emplace(item.def.name, std::pair{kind_of(t, item.def), g});
  std::vector<std::pair<const ast::type_def*, std::vector<reached>>> reaches;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const auto& item : groups[g].second) {
      if (defs.at(item.def.name).first != kind::abbreviation) continue;
      std::vector<reached> names;
      unguarded_names(t, defs, g, *item.def.expr, {}, names);
      reaches.emplace_back(&item.def, std::move(names));
    }
  }
  std::vector<std::pair<const ast::type_def*, std::vector<std::string>>> input;
  for (const auto& [def, names] : reaches) {
    input.emplace_back(def, std::vector<std::string>{});
    for (const auto& r : names) input.back().second.push_back(r.name);
  }
  const ormel::sort::Make<const ast::type_def*, std::string> sorter(
      {[](const ast::type_def* d) { return d->name; }, [](const std::string& s) { return s; }});
  for (const auto& group : sorter.sort(input)) {
    if (!group.is_cycle) continue;
    const auto& d = *group.items.front();
    const auto through = applied_on_cycle(reaches, group.items);
    if (through.empty())
      error::error(d.loc, "Type " + d.name +
                              " is a cyclic abbreviation (not valid in OCaml): put a record or a "
                              "sum type on its cycle");
    error::error(d.loc, "Type " + d.name +
                            " is a cyclic abbreviation (not valid in OCaml): its cycle passes "
                            "through an application of " +
                            through +
                            ", which OCaml does not expand; put a record or a sum type on its "
                            "cycle instead");
  }
  refuse_irregular_abbreviations(t, groups);
}

}  // namespace ormelgen_emit::ocaml

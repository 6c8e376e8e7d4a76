#include "ormelgen_emit/validate/ov_mapping.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ormel/doc.h"
#include "ormel/failure.h"
#include "ormel/sort.h"
#include "ormelgen_emit/common/ox_mapping.h"
#include "ormelgen_emit/validate/validate.h"

namespace ormelgen_emit::ov_mapping {

namespace ast = ormel::ast;
namespace mp = mapping;
namespace repr = ocaml::repr;
using ocaml::target;

namespace {

constexpr target T = target::Validate;

bool noval(const ast::type_expr& e) {
  return !validate::get_validator(ast::annot_of_type_expr(e)).has_value();
}

bool is_scalar_name(std::string_view n) {
  return n == "unit" || n == "bool" || n == "int" || n == "float" || n == "string";
}

// Whether a failure can be reached from a definition's body: a body's node fails when it has
// its own check, is a type variable or names an unknown type other than the five scalars, and a
// step goes from a node to its sub-expressions or from a defined name to the body of its (last)
// definition. Within a body every node is reachable from the root, so this is settled per
// definition: the definitions whose bodies hold a failing node, and every definition that names
// one of them, directly or through others (a walk backwards over the names, linear in the
// schema whatever the order and the recursion of the definitions).
//
// The groups are settled in order, each just before it is mapped, so that its trees are walked
// twice while they are in the cache rather than the whole schema twice: a group names only
// definitions of its own and of the groups before it, which the sort puts first; should one
// name a later definition, the groups up to that one are settled with it.
class failure_table {
 public:
  explicit failure_table(const ocaml::module_groups& groups) : groups_(groups), index_(views_) {
    for (const auto& [is_rec, items] : groups) {
      for (const auto& item : items) names_.push_back(item.def.name);
      group_end_.push_back(names_.size());
    }
    // Views of the names once they stay where they are.
    views_.assign(names_.begin(), names_.end());
    index_.reserve(views_.size());
    for (std::size_t d = 0; d < views_.size(); ++d) index_.enter(d);
    fails_.resize(views_.size());
  }

  // Settles the definitions of the groups up to `group`, that one included.
  void settle(std::size_t group) {
    if (group < settled_) return;
    const std::size_t first = settled_ == 0 ? 0 : group_end_[settled_ - 1];
    std::size_t limit = group_end_[group];
    auto& names = names_found_;
    auto& queue = queue_;
    names.clear();
    std::size_t d = first;
    for (; d < limit; ++settled_) {
      for (const auto& item : groups_[settled_].second) {
        // Breadth first, as the first annotation error to report is that of the node nearest
        // the root.
        queue.assign(1, item.def.expr.get());
        for (std::size_t i = 0; i < queue.size(); ++i) {
          const auto& e = *queue[i];
          if (!noval(e)) fails_[d] = true;
          if (const auto* n = std::get_if<ast::Name>(&e)) {
            if (const auto named = definition(n->inst.name)) {
              names.emplace_back(*named, d);
              limit = std::max(limit, *named + 1);
            } else if (!is_scalar_name(n->inst.name)) {
              fails_[d] = true;
            }
          } else if (std::holds_alternative<ast::Tvar>(e)) {
            fails_[d] = true;
          }
          ast::for_each_child(e, [&queue](const ast::type_expr& c) { queue.push_back(&c); });
        }
        ++d;
      }
    }
    spread(first, d, names);
  }

  // The index of the definition of a name, none when no definition has that name.
  std::optional<std::size_t> definition(std::string_view name) const {
    const int rank = index_.find(name);
    if (rank < 0) return std::nullopt;
    return static_cast<std::size_t>(rank);
  }

  // Whether a failure is reachable from the definition's body, the body's root included.
  bool fails(std::size_t def) const { return fails_[def]; }

 private:
  // Marks every definition of [first, end) that names a failing one, directly or not: those
  // before `first` are settled already and name none of these.
  void spread(std::size_t first, std::size_t end,
              std::vector<std::pair<std::size_t, std::size_t>>& names) {
    auto& pending = pending_;
    for (const auto& [named, naming] : names) {
      if (named < first && fails_[named]) fails_[naming] = true;
    }
    for (std::size_t d = first; d < end; ++d) {
      if (fails_[d]) pending.push_back(d);
    }
    std::sort(names.begin(), names.end());
    while (!pending.empty()) {
      const auto d = pending.back();
      pending.pop_back();
      auto naming = std::lower_bound(names.begin(), names.end(), std::make_pair(d, std::size_t{0}));
      for (; naming != names.end() && naming->first == d; ++naming) {
        if (!fails_[naming->second]) {
          fails_[naming->second] = true;
          pending.push_back(naming->second);
        }
      }
    }
  }

  const ocaml::module_groups& groups_;
  std::vector<std::size_t> group_end_;  // where each group's definitions end
  std::size_t settled_ = 0;             // the groups settled
  // Names of its own, as the trees of the groups mapped may go, found by view in one array:
  // each name of the schema is looked up in each pass, and a table with a node per name
  // scatters them over memory.
  std::vector<std::string> names_;
  std::vector<std::string_view> views_;
  ormel::sort::rank_index<std::string_view> index_;
  std::vector<bool> fails_;
  // Room reused from one group to the next: the (named, naming) definitions of the names
  // found, the nodes to walk, the definitions to spread from.
  std::vector<std::pair<std::size_t, std::size_t>> names_found_;
  std::vector<const ast::type_expr*> queue_;
  std::vector<std::size_t> pending_;
};

// A mapped node, and whether a failure is reachable from it (itself included): a node is
// shallow when no step from it reaches one.
struct mapped {
  vptr node;
  bool fails;
};

class mapper {
 public:
  explicit mapper(const failure_table& failures) : failures_(failures) {}

  mapped mapping_of_expr(const ast::type_expr& e) const {
    return std::visit([&](const auto& node) { return map(node); },
                      static_cast<const ast::type_expr_variant&>(e));
  }

  vdef def_of_ormel(const ast::type_def& d) const {
    const bool predef = ocaml::get_ocaml_predef(T, d.annot);
    auto doc = ormel::doc::get_doc(d.loc, d.annot);
    vptr value;
    const auto abstract = mp::as_abstract(*d.expr);
    const auto module = abstract ? ocaml::get_ocaml_module_and_t(T, d.name, d.annot) : std::nullopt;
    if (module) {
      std::vector<vptr> args;
      for (const std::string_view p : d.param)
        args.push_back(mp::make<reprs>(mp::Tvar<reprs>{d.loc, std::string(p)}));
      const auto& [types_module, functions_module, type_name] = *module;
      value = mp::make<reprs>(mp::External<reprs>{
          d.loc, d.name, std::move(args), repr::External{types_module, functions_module, type_name},
          validate_repr{validate::get_validator(abstract->second), false}});
    } else {
      value = mapping_of_expr(*d.expr).node;
    }
    return {d.loc,
            d.name,
            d.param.to_vector(),
            value,
            repr::Def{{predef, std::move(doc)}},
            validate_part{false}};
  }

 private:
  // A node that fails only through its own check or a step below it.
  template <class Node, class... Fields>
  static mapped node(const ast::annot& a, bool below, Fields&&... fields) {
    validate_repr pair{validate::get_validator(a), !below};
    const bool fails = below || pair.validator;
    return {mp::make<reprs>(Node{std::forward<Fields>(fields)..., std::move(pair)}), fails};
  }

  mapped map(const ast::Sum& s) const {
    const auto kind = ocaml::ocaml_sum_kind(T, s);
    bool below = false;
    std::vector<mp::variant_mapping<reprs>> variants;
    variants.reserve(s.variants.size());
    for (const auto& v : s.variants) variants.push_back(mapping_of_variant(v, below));
    return node<mp::Sum<reprs>>(s.annot, below, s.loc, std::move(variants), repr::Sum{kind});
  }

  mapped map(const ast::Record& r) const {
    const auto prefix = ocaml::get_ocaml_field_prefix(T, r.annot);
    const auto kind = ocaml::get_ocaml_record(T, r.annot);
    bool below = false;
    std::vector<mp::field_mapping<reprs>> fields;
    fields.reserve(r.fields.size());
    for (const auto& f : r.fields) fields.push_back(mapping_of_field(prefix, f, below));
    return node<mp::Record<reprs>>(r.annot, below, r.loc, std::move(fields), repr::Record{kind});
  }

  mapped map(const ast::Tuple& t) const {
    bool below = false;
    std::vector<mp::cell_mapping<reprs>> cells;
    cells.reserve(t.cells.size());
    for (const auto& c : t.cells) cells.push_back(mapping_of_cell(c, below));
    return node<mp::Tuple<reprs>>(t.annot, below, t.loc, std::move(cells), repr::Tuple{});
  }

  mapped map(const ast::List& l) const {
    const auto kind = ocaml::get_ocaml_list(T, l.annot);
    auto elt = mapping_of_expr(*l.type);
    return unary<mp::List<reprs>>(l.annot, l.loc, std::move(elt), repr::List{kind});
  }

  mapped map(const ast::Option& o) const {
    return unary<mp::Option<reprs>>(o.annot, o.loc, mapping_of_expr(*o.type), repr::Option{});
  }

  mapped map(const ast::Nullable& n) const {
    return unary<mp::Nullable<reprs>>(n.annot, n.loc, mapping_of_expr(*n.type), repr::Nullable{});
  }

  mapped map(const ast::Shared&) const { throw ormel::Failure("Sharing is not supported"); }

  mapped map(const ast::Wrap& w) const {
    auto elt = mapping_of_expr(*w.type);
    validate_repr pair{validate::get_validator(w.annot), !elt.fails};
    const bool fails = elt.fails || pair.validator;
    const auto wrap = ocaml::get_ocaml_wrap({}, T, w.loc, w.annot);
    if (wrap) pair.shallow = true;
    return {mp::make<reprs>(mp::Wrap<reprs>{{w.loc, std::move(elt.node), repr::Wrap{wrap}, pair}}),
            fails};
  }

  mapped map(const ast::Name& n) const {
    const std::string_view name = n.inst.name;
    const auto def = failures_.definition(name);
    const bool unknown = !def && !is_scalar_name(name);  // fails of its own kind
    bool below = def && failures_.fails(*def);
    auto validator = validate::get_validator(n.annot);
    const bool own = unknown || validator;
    const validate_repr scalar_pair{std::move(validator), true};
    if (name == "unit")
      return {mp::make<reprs>(mp::Unit<reprs>{{n.loc, repr::Unit{}, scalar_pair}}), own || below};
    if (name == "bool")
      return {mp::make<reprs>(mp::Bool<reprs>{{n.loc, repr::Bool{}, scalar_pair}}), own || below};
    if (name == "float")
      return {mp::make<reprs>(mp::Float<reprs>{{n.loc, repr::Float{}, scalar_pair}}), own || below};
    if (name == "string")
      return {mp::make<reprs>(mp::String<reprs>{{n.loc, repr::String{}, scalar_pair}}),
              own || below};
    if (name == "int") {
      const auto kind = ocaml::get_ocaml_int(T, n.annot);
      return {mp::make<reprs>(mp::Int<reprs>{{n.loc, repr::Int{kind}, scalar_pair}}), own || below};
    }
    if (name == "abstract")
      return {mp::make<reprs>(mp::Abstract<reprs>{{n.loc, repr::Abstract{}, scalar_pair}}),
              own || below};
    std::vector<vptr> args;
    args.reserve(n.inst.args.size());
    for (const auto& a : n.inst.args) {
      auto arg = mapping_of_expr(*a);
      below = below || arg.fails;
      args.push_back(std::move(arg.node));
    }
    std::optional<validate_repr> slot;
    if (scalar_pair.validator || unknown || below)
      slot = validate_repr{scalar_pair.validator, !unknown && !below};
    return {mp::make<reprs>(mp::Name<reprs>{n.loc, std::string(name), std::move(args), slot}), own || below};
  }

  mapped map(const ast::Tvar& v) const {
    return {mp::make<reprs>(mp::Tvar<reprs>{v.loc, v.name}), true};
  }

  template <class Node, class Repr>
  static mapped unary(const ast::annot& a, const ast::loc& l, mapped elt, Repr r) {
    validate_repr pair{validate::get_validator(a), !elt.fails};
    const bool fails = elt.fails || pair.validator;
    return {mp::make<reprs>(Node{{l, std::move(elt.node), std::move(r), std::move(pair)}}), fails};
  }

  // A part is shallow when nothing fails from its value on; `below` learns whether something
  // does.
  mp::cell_mapping<reprs> mapping_of_cell(const ast::cell& c, bool& below) const {
    ocaml::ocaml_field f{ocaml::get_ocaml_default(T, c.annot), "",
                         ormel::doc::get_doc(c.loc, c.annot), false};
    auto value = mapping_of_expr(*c.type);
    below = below || value.fails;
    return {c.loc, std::move(value.node), repr::Cell{std::move(f)},
            validate_part{!value.fails}};
  }

  mp::variant_mapping<reprs> mapping_of_variant(const ast::variant& v, bool& below) const {
    const auto* variant = std::get_if<ast::Variant>(&v);
    if (!variant) throw std::logic_error("Ov_mapping: inherit clause in a sum");
    ocaml::ocaml_variant ov{ocaml::get_ocaml_cons(T, variant->name, variant->annot),
                            ormel::doc::get_doc(variant->loc, variant->annot)};
    if (!variant->payload)
      return {variant->loc, std::string(variant->name), nullptr, repr::Variant{std::move(ov)},
              validate_part{true}};
    auto payload = mapping_of_expr(*variant->payload);
    below = below || payload.fails;
    return {variant->loc, std::string(variant->name), std::move(payload.node),
            repr::Variant{std::move(ov)}, validate_part{!payload.fails}};
  }

  mp::field_mapping<reprs> mapping_of_field(const std::string& prefix, const ast::field& f,
                                            bool& below) const {
    const auto* field = std::get_if<ast::Field>(&f);
    if (!field) throw std::logic_error("Ov_mapping: inherit clause in a record");
    auto value = mapping_of_expr(*field->type);
    below = below || value.fails;
    auto default_value = ox_mapping::analyze_field(T, field->loc, field->kind, field->annot).first;
    auto fname = ocaml::get_ocaml_fname(T, prefix, field->name, field->annot);
    const bool is_mutable = ocaml::get_ocaml_mutable(T, field->annot);
    ocaml::ocaml_field of{std::move(default_value), std::move(fname),
                          ormel::doc::get_doc(field->loc, field->annot), is_mutable};
    return {field->loc,
            std::string(field->name),
            std::move(value.node),
            repr::Field{std::move(of)},
            validate_part{!value.fails},
            field->kind};
  }

  const failure_table& failures_;
};

// Groups held as they are, or taken: then each group's trees go once it is mapped.
template <class Groups>
void map_groups(Groups& groups, const group_taker& take) {
  failure_table failures(groups);
  const mapper m(failures);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    auto& [is_rec, items] = groups[g];
    failures.settle(g);
    try {
      std::vector<vdef> defs;
      defs.reserve(items.size());
      for (const auto& item : items) defs.push_back(m.def_of_ormel(item.def));
      if constexpr (!std::is_const_v<Groups>) std::exchange(items, {});
      take(is_rec, std::move(defs));
    } catch (...) {
      // A check that fails to read in a later group is reported first, as when every group
      // was settled before any was mapped.
      if (g + 1 < groups.size()) failures.settle(groups.size() - 1);
      throw;
    }
  }
}

template <class Groups>
std::vector<vdef_group> all_groups(Groups& groups) {
  std::vector<vdef_group> result;
  result.reserve(groups.size());
  map_groups(groups, [&](bool is_rec, std::vector<vdef>&& defs) {
    result.emplace_back(is_rec, std::move(defs));
  });
  return result;
}

}  // namespace

std::vector<vdef_group> defs_of_ormel_modules(const ocaml::module_groups& groups) {
  return all_groups(groups);
}

std::vector<vdef_group> defs_of_ormel_modules(ocaml::module_groups&& groups) {
  return all_groups(groups);
}

void for_each_group(const ocaml::module_groups& groups, const group_taker& take) {
  map_groups(groups, take);
}

void for_each_group(ocaml::module_groups&& groups, const group_taker& take) {
  map_groups(groups, take);
}

}  // namespace ormelgen_emit::ov_mapping

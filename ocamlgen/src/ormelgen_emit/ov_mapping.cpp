#include "ormelgen_emit/ov_mapping.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <unordered_map>

#include "ormel/doc.h"
#include "ormel/failure.h"
#include "ormel/sort.h"
#include "ormelgen_emit/ox_mapping.h"
#include "ormelgen_emit/validate.h"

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

bool is_scalar_name(const std::string& n) {
  return n == "unit" || n == "bool" || n == "int" || n == "float" || n == "string";
}

// The numbers of the tree nodes, in one array probed linearly from a hash of the address: a
// lookup costs one cache miss where a node-based map costs two or three, and every node of the
// schema is looked up.
class node_numbers {
 public:
  // The node's number, the next one when the node is new.
  std::pair<std::size_t, bool> emplace(const ast::type_expr* e, std::size_t next) {
    if (2 * (size_ + 1) > slots_.size()) grow();
    auto& slot = slots_[find_slot(e)];
    if (slot.first) return {slot.second, false};
    slot = {e, next};
    ++size_;
    return {next, true};
  }

  std::optional<std::size_t> find(const ast::type_expr* e) const {
    if (slots_.empty()) return std::nullopt;
    const auto& slot = slots_[find_slot(e)];
    if (!slot.first) return std::nullopt;
    return slot.second;
  }

 private:
  std::size_t find_slot(const ast::type_expr* e) const {
    const auto mask = slots_.size() - 1;
    auto i = (reinterpret_cast<std::uintptr_t>(e) >> 4) * 0x9e3779b97f4a7c15ULL >> 20 & mask;
    while (slots_[i].first && slots_[i].first != e) i = (i + 1) & mask;
    return i;
  }

  void grow() {
    auto old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : 2 * old.size(), {nullptr, 0});
    for (const auto& slot : old) {
      if (slot.first) slots_[find_slot(slot.first)] = slot;
    }
  }

  std::vector<std::pair<const ast::type_expr*, std::size_t>> slots_;
  std::size_t size_ = 0;
};

// Shallowness of every node of every definition body, computed before any mapping.
// A node is shallow when it is neither a type variable nor a name of an unknown type other
// than the five scalars, and no node reachable from it in one or more steps fails. A step
// goes to a sub-expression, or from a defined name to the body of its (last) definition; a
// node fails when it has its own check, is a type variable or names such an unknown type.
// Reachability is settled once per strongly connected component of the steps, so the work is
// linear in the schema whatever the order and the recursion of its definitions (one query
// per node would walk long chains of references again and again).
class shallow_table {
 public:
  explicit shallow_table(const ocaml::module_groups& groups) {
    std::unordered_map<std::string, const ast::type_expr*> def_table;
    for (const auto& [is_rec, items] : groups) {
      for (const auto& item : items) {
        def_table[item.def.name] = item.def.expr.get();
        collect(*item.def.expr);
      }
    }
    const auto n = nodes_.size();
    graph steps;
    std::vector<bool> kind_fails(n), fails(n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto& e = *nodes_[i];
      for (auto c = first_child_[i]; c < first_child_[i + 1]; ++c)
        steps.targets.push_back(children_[c]);
      if (const auto* name = std::get_if<ast::Name>(&e)) {
        const auto def = def_table.find(name->inst.name);
        if (def != def_table.end()) {
          steps.targets.push_back(*ids_.find(def->second));
        } else {
          kind_fails[i] = !is_scalar_name(name->inst.name);
        }
      }
      steps.start.push_back(steps.targets.size());
      if (std::holds_alternative<ast::Tvar>(e)) kind_fails[i] = true;
      fails[i] = kind_fails[i] || !noval(e);
    }
    const auto reaches_failure = reaching(steps, fails);
    shallow_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      shallow_[i] = !kind_fails[i];
      for (const auto j : steps.of(i)) {
        if (reaches_failure[j]) shallow_[i] = false;
      }
    }
  }

  bool is_shallow(const ast::type_expr& e) const {
    const auto found = ids_.find(&e);
    if (!found) throw std::logic_error("Ov_mapping: a node outside every body");
    return shallow_[*found];
  }

 private:
  // Numbers every node of a body once, and keeps its children's numbers; a subtree shared by
  // several places is one node. A node is numbered when first met, so that it is looked up
  // once per place, and walked in the order numbered.
  void collect(const ast::type_expr& body) {
    auto i = nodes_.size();
    number(&body);
    for (; i < nodes_.size(); ++i) {
      for (const auto* c : ast::type_expr_children(*nodes_[i])) children_.push_back(number(c));
      first_child_.push_back(children_.size());
    }
  }

  std::size_t number(const ast::type_expr* e) {
    const auto [id, is_new] = ids_.emplace(e, nodes_.size());
    if (is_new) nodes_.push_back(e);
    return id;
  }

  // The steps from every node, one array for all: node v's go from start[v] to start[v + 1].
  struct graph {
    std::vector<std::size_t> start{0}, targets;
    std::span<const std::size_t> of(std::size_t v) const {
      return {targets.data() + start[v], start[v + 1] - start[v]};
    }
  };

  // For every node, whether some node reachable in zero or more steps fails: settled once per
  // strongly connected component, each component after every component that it reaches.
  static std::vector<bool> reaching(const graph& steps, const std::vector<bool>& fails) {
    const auto n = fails.size();
    const auto c = ormel::sort::strongly_connected(n, [&](int v) { return steps.of(v); });
    // The members of each component, in the order the components were finished.
    std::vector<std::size_t> first(c.size.size() + 1, 0), members(n);
    for (std::size_t id = 0; id < c.size.size(); ++id) first[id + 1] = first[id] + c.size[id];
    auto next = first;
    for (std::size_t v = 0; v < n; ++v) members[next[c.of[v]]++] = v;
    std::vector<bool> component_fails(c.size.size());
    for (std::size_t id = 0; id < c.size.size(); ++id) {
      bool bad = false;
      for (auto m = first[id]; m < first[id + 1]; ++m) {
        bad = bad || fails[members[m]];
        for (const auto s : steps.of(members[m])) bad = bad || component_fails[c.of[s]];
      }
      component_fails[id] = bad;
    }
    std::vector<bool> result(n);
    for (std::size_t i = 0; i < n; ++i) result[i] = component_fails[c.of[i]];
    return result;
  }

  node_numbers ids_;
  std::vector<const ast::type_expr*> nodes_;
  // Node i's children are children_[first_child_[i]] to children_[first_child_[i + 1] - 1].
  std::vector<std::size_t> children_;
  std::vector<std::size_t> first_child_{0};
  std::vector<bool> shallow_;
};

class mapper {
 public:
  explicit mapper(const shallow_table& shallow) : shallow_(shallow) {}

  vptr mapping_of_expr(const ast::type_expr& e) const {
    return std::visit([&](const auto& node) { return map(e, node); },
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
      for (const auto& p : d.param) args.push_back(mp::make<reprs>(mp::Tvar<reprs>{d.loc, p}));
      const auto& [types_module, functions_module, type_name] = *module;
      value = mp::make<reprs>(mp::External<reprs>{
          d.loc, d.name, std::move(args), repr::External{types_module, functions_module, type_name},
          validate_repr{validate::get_validator(abstract->second), false}});
    } else {
      value = mapping_of_expr(*d.expr);
    }
    return {d.loc,
            d.name,
            d.param,
            value,
            repr::Def{{predef, std::move(doc)}},
            validate_repr{std::nullopt, false}};
  }

 private:
  validate_repr node_pair(const ast::type_expr& e) const {
    const bool shallow = shallow_.is_shallow(e);
    return {validate::get_validator(ast::annot_of_type_expr(e)), shallow};
  }

  bool part_shallow(const ast::type_expr& e) const { return noval(e) && shallow_.is_shallow(e); }

  vptr map(const ast::type_expr& e, const ast::Sum& s) const {
    const auto pair = node_pair(e);
    const auto kind = ocaml::get_ocaml_sum(T, s.annot);
    std::vector<mp::variant_mapping<reprs>> variants;
    variants.reserve(s.variants.size());
    for (const auto& v : s.variants) variants.push_back(mapping_of_variant(v));
    return mp::make<reprs>(mp::Sum<reprs>{s.loc, std::move(variants), repr::Sum{kind}, pair});
  }

  vptr map(const ast::type_expr& e, const ast::Record& r) const {
    const auto pair = node_pair(e);
    const auto prefix = ocaml::get_ocaml_field_prefix(T, r.annot);
    const auto kind = ocaml::get_ocaml_record(T, r.annot);
    std::vector<mp::field_mapping<reprs>> fields;
    fields.reserve(r.fields.size());
    for (const auto& f : r.fields) fields.push_back(mapping_of_field(prefix, f));
    return mp::make<reprs>(mp::Record<reprs>{r.loc, std::move(fields), repr::Record{kind}, pair});
  }

  vptr map(const ast::type_expr& e, const ast::Tuple& t) const {
    const auto pair = node_pair(e);
    std::vector<mp::cell_mapping<reprs>> cells;
    cells.reserve(t.cells.size());
    for (const auto& c : t.cells) cells.push_back(mapping_of_cell(c));
    return mp::make<reprs>(mp::Tuple<reprs>{t.loc, std::move(cells), repr::Tuple{}, pair});
  }

  vptr map(const ast::type_expr& e, const ast::List& l) const {
    const auto pair = node_pair(e);
    const auto kind = ocaml::get_ocaml_list(T, l.annot);
    return mp::make<reprs>(
        mp::List<reprs>{{l.loc, mapping_of_expr(*l.type), repr::List{kind}, pair}});
  }

  vptr map(const ast::type_expr& e, const ast::Option& o) const {
    const auto pair = node_pair(e);
    return mp::make<reprs>(
        mp::Option<reprs>{{o.loc, mapping_of_expr(*o.type), repr::Option{}, pair}});
  }

  vptr map(const ast::type_expr& e, const ast::Nullable& n) const {
    const auto pair = node_pair(e);
    return mp::make<reprs>(
        mp::Nullable<reprs>{{n.loc, mapping_of_expr(*n.type), repr::Nullable{}, pair}});
  }

  vptr map(const ast::type_expr&, const ast::Shared&) const {
    throw ormel::Failure("Sharing is not supported");
  }

  vptr map(const ast::type_expr& e, const ast::Wrap& w) const {
    auto pair = node_pair(e);
    const auto wrap = ocaml::get_ocaml_wrap({}, T, w.loc, w.annot);
    if (wrap) pair.shallow = true;
    return mp::make<reprs>(
        mp::Wrap<reprs>{{w.loc, mapping_of_expr(*w.type), repr::Wrap{wrap}, pair}});
  }

  vptr map(const ast::type_expr& e, const ast::Name& n) const {
    const auto& name = n.inst.name;
    const validate_repr scalar_pair{validate::get_validator(n.annot), true};
    if (name == "unit") return mp::make<reprs>(mp::Unit<reprs>{{n.loc, repr::Unit{}, scalar_pair}});
    if (name == "bool") return mp::make<reprs>(mp::Bool<reprs>{{n.loc, repr::Bool{}, scalar_pair}});
    if (name == "float")
      return mp::make<reprs>(mp::Float<reprs>{{n.loc, repr::Float{}, scalar_pair}});
    if (name == "string")
      return mp::make<reprs>(mp::String<reprs>{{n.loc, repr::String{}, scalar_pair}});
    if (name == "int") {
      const auto kind = ocaml::get_ocaml_int(T, n.annot);
      return mp::make<reprs>(mp::Int<reprs>{{n.loc, repr::Int{kind}, scalar_pair}});
    }
    if (name == "abstract")
      return mp::make<reprs>(mp::Abstract<reprs>{{n.loc, repr::Abstract{}, scalar_pair}});
    const auto pair = node_pair(e);
    std::vector<vptr> args;
    args.reserve(n.inst.args.size());
    for (const auto& a : n.inst.args) args.push_back(mapping_of_expr(*a));
    std::optional<validate_repr> slot;
    if (pair.validator || !pair.shallow) slot = pair;
    return mp::make<reprs>(mp::Name<reprs>{n.loc, name, std::move(args), slot});
  }

  vptr map(const ast::type_expr&, const ast::Tvar& v) const {
    return mp::make<reprs>(mp::Tvar<reprs>{v.loc, v.name});
  }

  mp::cell_mapping<reprs> mapping_of_cell(const ast::cell& c) const {
    ocaml::ocaml_field f{ocaml::get_ocaml_default(T, c.annot), "", false,
                         ormel::doc::get_doc(c.loc, c.annot)};
    const validate_repr pair{std::nullopt, part_shallow(*c.type)};
    return {c.loc, mapping_of_expr(*c.type), repr::Cell{std::move(f)}, pair};
  }

  mp::variant_mapping<reprs> mapping_of_variant(const ast::variant& v) const {
    const auto* variant = std::get_if<ast::Variant>(&v);
    if (!variant) throw std::logic_error("Ov_mapping: inherit clause in a sum");
    ocaml::ocaml_variant ov{ocaml::get_ocaml_cons(T, variant->name, variant->annot),
                            ormel::doc::get_doc(variant->loc, variant->annot)};
    if (!variant->payload)
      return {variant->loc, variant->name, nullptr, repr::Variant{std::move(ov)},
              validate_repr{std::nullopt, true}};
    const validate_repr pair{std::nullopt, part_shallow(*variant->payload)};
    return {variant->loc, variant->name, mapping_of_expr(*variant->payload),
            repr::Variant{std::move(ov)}, pair};
  }

  mp::field_mapping<reprs> mapping_of_field(const std::string& prefix, const ast::field& f) const {
    const auto* field = std::get_if<ast::Field>(&f);
    if (!field) throw std::logic_error("Ov_mapping: inherit clause in a record");
    auto value = mapping_of_expr(*field->type);
    auto default_value = ox_mapping::analyze_field(T, field->loc, field->kind, field->annot).first;
    ocaml::ocaml_field of{
        std::move(default_value), ocaml::get_ocaml_fname(T, prefix + field->name, field->annot),
        ocaml::get_ocaml_mutable(T, field->annot), ormel::doc::get_doc(field->loc, field->annot)};
    const validate_repr pair{std::nullopt, part_shallow(*field->type)};
    return {field->loc, field->name, field->kind, std::move(value), repr::Field{std::move(of)},
            pair};
  }

  const shallow_table& shallow_;
};

}  // namespace

std::vector<vdef_group> defs_of_ormel_modules(const ocaml::module_groups& groups) {
  const shallow_table shallow(groups);
  const mapper m(shallow);
  std::vector<vdef_group> result;
  for (const auto& [is_rec, items] : groups) {
    std::vector<vdef> defs;
    for (const auto& item : items) defs.push_back(m.def_of_ormel(item.def));
    result.emplace_back(is_rec, std::move(defs));
  }
  return result;
}

}  // namespace ormelgen_emit::ov_mapping

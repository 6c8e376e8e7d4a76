#include "ormelgen_emit/ov_mapping.h"

#include <cassert>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "ormel/doc.h"
#include "ormel/failure.h"
#include "ormelgen_emit/validate.h"

namespace ormelgen_emit::ov_mapping {

namespace ast = ormel::ast;
namespace mp = mapping;
namespace repr = ocaml::repr;
using ocaml::target;

namespace {

constexpr target T = target::Validate;

// The direct sub-expressions of a node.
std::vector<const ast::type_expr*> children(const ast::type_expr& e) {
  std::vector<const ast::type_expr*> out;
  std::visit(overloaded{
                 [&](const ast::Sum& s) {
                   for (const auto& v : s.variants) {
                     if (const auto* c = std::get_if<ast::Variant>(&v); c && c->payload)
                       out.push_back(c->payload.get());
                     if (const auto* i = std::get_if<ast::Inherit>(&v))
                       out.push_back(i->type.get());
                   }
                 },
                 [&](const ast::Record& r) {
                   for (const auto& f : r.fields) {
                     if (const auto* c = std::get_if<ast::Field>(&f)) out.push_back(c->type.get());
                     if (const auto* i = std::get_if<ast::Inherit>(&f))
                       out.push_back(i->type.get());
                   }
                 },
                 [&](const ast::Tuple& t) {
                   for (const auto& c : t.cells) out.push_back(c.type.get());
                 },
                 [&](const ast::Name& n) {
                   for (const auto& a : n.inst.args) out.push_back(a.get());
                 },
                 [&](const ast::Tvar&) {},
                 [&](const auto& unary) { out.push_back(unary.type.get()); },
             },
             static_cast<const ast::type_expr_variant&>(e));
  return out;
}

bool noval(const ast::type_expr& e) {
  return !validate::get_validator(ast::annot_of_type_expr(e)).has_value();
}

bool is_scalar_name(const std::string& n) {
  return n == "unit" || n == "bool" || n == "int" || n == "float" || n == "string";
}

// Shallowness of every node of every definition body, computed before any mapping.
class shallow_table {
 public:
  explicit shallow_table(const ocaml::module_groups& groups) {
    for (const auto& [is_rec, items] : groups) {
      for (const auto& item : items) {
        def_table_[item.def.name] = item.def.expr.get();
        bodies_.push_back(item.def.expr.get());
      }
    }
    cache_.reserve(100);
    for (const auto* body : bodies_) fill(*body);
  }

  bool is_shallow(const ast::type_expr& e) const {
    const auto found = cache_.find(&e);
    assert(found != cache_.end());
    return found->second;
  }

 private:
  using visited_set = std::unordered_set<const ast::type_expr*>;

  // Pre-order: a node, then its sub-expressions.
  void fill(const ast::type_expr& e) {
    if (!cache_.contains(&e)) {
      visited_set visited;
      visited.reserve(10);
      cache_.emplace(&e, scan_expr(e, visited));
    }
    for (const auto* c : children(e)) fill(*c);
  }

  bool scan_expr(const ast::type_expr& e, visited_set& visited) const {
    if (visited.contains(&e)) return true;
    visited.insert(&e);
    if (const auto found = cache_.find(&e); found != cache_.end()) return found->second;
    return name_is_shallow(e, visited) && for_all_children(e, visited);
  }

  // Every node below e passes: a child's own scan covers what lies under it.
  bool for_all_children(const ast::type_expr& e, visited_set& visited) const {
    for (const auto* c : children(e)) {
      if (!noval(*c) || !scan_expr(*c, visited)) return false;
    }
    return true;
  }

  bool name_is_shallow(const ast::type_expr& e, visited_set& visited) const {
    if (std::holds_alternative<ast::Tvar>(e)) return false;
    const auto* name = std::get_if<ast::Name>(&e);
    if (!name) return true;
    const auto def = def_table_.find(name->inst.name);
    if (def == def_table_.end()) return is_scalar_name(name->inst.name);
    return noval(*def->second) && scan_expr(*def->second, visited);
  }

  std::unordered_map<std::string, const ast::type_expr*> def_table_;
  std::vector<const ast::type_expr*> bodies_;
  std::unordered_map<const ast::type_expr*, bool> cache_;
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
    for (const auto& v : s.variants) variants.push_back(mapping_of_variant(v));
    return mp::make<reprs>(mp::Sum<reprs>{s.loc, std::move(variants), repr::Sum{kind}, pair});
  }

  vptr map(const ast::type_expr& e, const ast::Record& r) const {
    const auto pair = node_pair(e);
    const auto prefix = ocaml::get_ocaml_field_prefix(T, r.annot);
    const auto kind = ocaml::get_ocaml_record(T, r.annot);
    std::vector<mp::field_mapping<reprs>> fields;
    for (const auto& f : r.fields) fields.push_back(mapping_of_field(prefix, f));
    return mp::make<reprs>(mp::Record<reprs>{r.loc, std::move(fields), repr::Record{kind}, pair});
  }

  vptr map(const ast::type_expr& e, const ast::Tuple& t) const {
    const auto pair = node_pair(e);
    std::vector<mp::cell_mapping<reprs>> cells;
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
    for (const auto& a : n.inst.args) args.push_back(mapping_of_expr(*a));
    std::optional<validate_repr> slot;
    if (pair.validator || !pair.shallow) slot = pair;
    return mp::make<reprs>(mp::Name<reprs>{n.loc, name, std::move(args), std::nullopt, slot});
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
    auto given = ocaml::get_ocaml_default(T, field->annot);
    std::optional<std::string> default_value;
    switch (field->kind) {
      case ast::field_kind::Required:
      case ast::field_kind::Optional:
        if (given) error::error(field->loc, "Superfluous default OCaml value");
        if (field->kind == ast::field_kind::Optional) default_value = "None";
        break;
      case ast::field_kind::With_default:
        default_value = std::move(given);
        break;
    }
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

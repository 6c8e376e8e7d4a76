/*
 * Turns the type expressions of a module into mapping nodes, each pairing an OCaml representation
 * with a Biniou one. mapping_of_expr dispatches on the kind of expression to a map overload, which
 * calls back into mapping_of_expr, or into the cell, variant and field functions, for its
 * children, so a tree is built by mutual recursion. The module-level functions start that
 * recursion for each definition and keep groups and definitions in input order. Inherit clauses
 * must be expanded beforehand, and a failure at any depth leaves by exception, with no partial
 * result.
 */
#include "ormelgen_emit/biniou/ob_mapping.h"

#include <stdexcept>
#include <string_view>

#include "ormel/doc.h"
#include "ormel/failure.h"
#include "ormelgen_emit/common/ox_emit.h"
#include "ormelgen_emit/common/ox_mapping.h"

namespace ormelgen_emit::ob_mapping {

namespace ast = ormel::ast;
namespace mp = mapping;
namespace repr = ocaml::repr;
namespace brepr = biniou::repr;

namespace {

// Passed to each reader of OCaml annotations here; the readers of Biniou encodings take the
// annotations alone.
constexpr ocaml::target T = ocaml::target::Biniou;

// A node's own annotations are read before its children are mapped, so that the first error
// reported is the outermost one.
bptr map(const ast::Sum& s) {
  const auto kind = ocaml::ocaml_sum_kind(T, s);
  std::vector<mp::variant_mapping<reprs>> variants;
  variants.reserve(s.variants.size());
  for (const auto& v : s.variants) variants.push_back(mapping_of_variant(v));
  return mp::make<reprs>(
      mp::Sum<reprs>{s.loc, std::move(variants), repr::Sum{kind}, brepr::Sum{}});
}

// The field prefix is an annotation of the record, not of its fields, so it is read once here and
// handed to each field.
bptr map(const ast::Record& r) {
  const auto kind = ocaml::get_ocaml_record(T, r.annot);
  const auto prefix = ocaml::get_ocaml_field_prefix(T, r.annot);
  std::vector<mp::field_mapping<reprs>> fields;
  fields.reserve(r.fields.size());
  for (const auto& f : r.fields) fields.push_back(mapping_of_field(prefix, f));
  return mp::make<reprs>(
      mp::Record<reprs>{r.loc, std::move(fields), repr::Record{kind}, brepr::Record{}});
}

bptr map(const ast::Tuple& t) {
  std::vector<mp::cell_mapping<reprs>> cells;
  cells.reserve(t.cells.size());
  for (const auto& c : t.cells) cells.push_back(mapping_of_cell(c));
  return mp::make<reprs>(mp::Tuple<reprs>{t.loc, std::move(cells), repr::Tuple{}, brepr::Tuple{}});
}

// One annotation list feeds both sides: the OCaml kind and the Biniou encoding are read from it
// independently, the OCaml one first.
bptr map(const ast::List& l) {
  const auto kind = ocaml::get_ocaml_list(T, l.annot);
  const auto encoding = biniou::get_biniou_list(l.annot);
  return mp::make<reprs>(mp::List<reprs>{
      {l.loc, mapping_of_expr(*l.type), repr::List{kind}, brepr::List{encoding}}});
}

bptr map(const ast::Option& o) {
  return mp::make<reprs>(
      mp::Option<reprs>{{o.loc, mapping_of_expr(*o.type), repr::Option{}, brepr::Option{}}});
}

bptr map(const ast::Nullable& n) {
  return mp::make<reprs>(mp::Nullable<reprs>{
      {n.loc, mapping_of_expr(*n.type), repr::Nullable{}, brepr::Nullable{}}});
}

// Rejected before its element is looked at, so an error inside the shared type is not the one
// reported.
bptr map(const ast::Shared&) { throw ormel::Failure("Sharing is no longer supported"); }

// A Wrap node is built whatever the annotations hold, so code that inspects the mapping has to
// step through it to reach the element.
bptr map(const ast::Wrap& w) {
  auto wrap = ocaml::get_ocaml_wrap({}, T, w.loc, w.annot);
  return mp::make<reprs>(mp::Wrap<reprs>{
      {w.loc, mapping_of_expr(*w.type), repr::Wrap{std::move(wrap)}, brepr::Wrap{}}});
}

// The five scalars are recognised by name alone; every other name, abstract included, stays
// a name with empty slots.
bptr map(const ast::Name& n) {
  const std::string_view name = n.inst.name;
  if (name == "unit") return mp::make<reprs>(mp::Unit<reprs>{{n.loc, repr::Unit{}, brepr::Unit{}}});
  if (name == "bool") return mp::make<reprs>(mp::Bool<reprs>{{n.loc, repr::Bool{}, brepr::Bool{}}});
  if (name == "string")
    return mp::make<reprs>(mp::String<reprs>{{n.loc, repr::String{}, brepr::String{}}});
  // Of the five scalars, only int and float have their annotations read here, as only they have a
  // choice of encoding.
  if (name == "int") {
    const auto kind = ocaml::get_ocaml_int(T, n.annot);
    const auto encoding = biniou::get_biniou_int(n.annot);
    return mp::make<reprs>(mp::Int<reprs>{{n.loc, repr::Int{kind}, brepr::Int{encoding}}});
  }
  if (name == "float") {
    const auto encoding = biniou::get_biniou_float(n.annot);
    return mp::make<reprs>(mp::Float<reprs>{{n.loc, repr::Float{}, brepr::Float{encoding}}});
  }
  // Arguments keep their order: (int, string) t becomes the name t with an Int node, then a String
  // node. A name without arguments gets an empty list.
  std::vector<bptr> args;
  args.reserve(n.inst.args.size());
  for (const auto& a : n.inst.args) args.push_back(mapping_of_expr(*a));
  return mp::make<reprs>(mp::Name<reprs>{n.loc, std::string(name), std::move(args), std::nullopt});
}

bptr map(const ast::Tvar& v) { return mp::make<reprs>(mp::Tvar<reprs>{v.loc, v.name}); }

}  // namespace

// The cast hands std::visit the variant that the expression derives from. A new kind of expression
// needs its own map overload above.
bptr mapping_of_expr(const ast::type_expr& e) {
  return std::visit([](const auto& node) { return map(node); },
                    static_cast<const ast::type_expr_variant&>(e));
}

mp::cell_mapping<reprs> mapping_of_cell(const ast::cell& c) {
  // The cell's own annotations are read before its type is mapped, which keeps the outermost error
  // first here too.
  auto doc = ormel::doc::get_doc(c.loc, c.annot);
  auto default_value = ocaml::get_ocaml_default(T, c.annot);
  auto value = mapping_of_expr(*c.type);
  // A cell shares the ocaml_field structure with record fields, so its name is left empty and its
  // mutable flag false.
  return {c.loc, std::move(value),
          repr::Cell{ocaml::ocaml_field{std::move(default_value), "", std::move(doc), false}},
          brepr::Cell{}};
}

mp::variant_mapping<reprs> mapping_of_variant(const ast::variant& v) {
  const auto* variant = std::get_if<ast::Variant>(&v);
  // A logic_error, unlike the Failure thrown for sharing, marks a broken precondition of the
  // caller rather than bad input.
  if (!variant) throw std::logic_error("Ob_mapping: inherit clause in a sum");
  auto doc = ormel::doc::get_doc(variant->loc, variant->annot);
  auto cons = ocaml::get_ocaml_cons(T, variant->name, variant->annot);
  // A constructor without a payload gets a null argument, which users of the mapping must test
  // before dereferencing.
  auto arg = variant->payload ? mapping_of_expr(*variant->payload) : nullptr;
  return {variant->loc, std::string(variant->name), std::move(arg),
          repr::Variant{ocaml::ocaml_variant{std::move(cons), std::move(doc)}}, brepr::Variant{}};
}

mp::field_mapping<reprs> mapping_of_field(const std::string& prefix, const ast::field& f) {
  const auto* field = std::get_if<ast::Field>(&f);
  if (!field) throw std::logic_error("Ob_mapping: inherit clause in a record");
  // The two results part ways below: the default goes into the OCaml representation, the unwrapped
  // flag into the Biniou one.
  auto [default_value, unwrapped] =
      ox_mapping::analyze_field(T, field->loc, field->kind, field->annot);
  auto doc = ormel::doc::get_doc(field->loc, field->annot);
  const bool is_mutable = ocaml::get_ocaml_mutable(T, field->annot);
  // Only the OCaml side receives this name, made from the record's prefix and the field's
  // annotations; the mapping also keeps the name as written in the definition.
  auto fname = ocaml::get_ocaml_fname(T, prefix, field->name, field->annot);
  auto value = mapping_of_expr(*field->type);
  return {field->loc,
          std::string(field->name),
          std::move(value),
          repr::Field{ocaml::ocaml_field{std::move(default_value), std::move(fname), std::move(doc),
                                         is_mutable}},
          brepr::Field{biniou::biniou_field{unwrapped}},
          field->kind};
}

std::vector<bdef> defs_of_ormel_module(const ast::module_body& items,
                                       const ormel::expand::type_origins& origins) {
  std::vector<bdef> defs;
  defs.reserve(items.size());
  // Definitions have no Biniou settings of their own, so default Def and External values are
  // passed, and the lambda supplies the mapping of the bodies.
  for (const auto& item : items)
    defs.push_back(ox_emit::def_of_ormel<reprs>(
        item.def, T, brepr::Def{}, brepr::External{},
        [](const ast::type_expr& e) { return mapping_of_expr(e); }, origins));
  return defs;
}

std::vector<bdef_group> defs_of_ormel_modules(const ocaml::module_groups& groups,
                                              const ormel::expand::type_origins& origins) {
  std::vector<bdef_group> result;
  result.reserve(groups.size());
  // The recursion flag is carried over unchanged and groups are neither merged nor dropped: an
  // empty group stays as an empty one.
  for (const auto& [is_rec, items] : groups)
    result.emplace_back(is_rec, defs_of_ormel_module(items, origins));
  return result;
}

}  // namespace ormelgen_emit::ob_mapping

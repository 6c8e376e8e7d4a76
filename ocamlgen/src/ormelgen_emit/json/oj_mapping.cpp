/*
 * Builds the JSON mapping trees of a schema's definition groups and refuses, with a located
 * failure, what the JSON form cannot carry. Both public functions go through map_groups, which
 * hands the groups in order to one group_mapper; that object adds a group to its null rule and
 * then maps each definition, with a mapper recursing through the type expressions. The null rule
 * is the state that carries over from group to group, so a group must come after those whose types
 * it uses. Errors leave as exceptions, so a failing schema gives no partial result.
 */
#include "ormelgen_emit/json/oj_mapping.h"

#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ormel/doc.h"
#include "ormelgen_emit/common/ox_emit.h"
#include "ormelgen_emit/common/ox_mapping.h"

namespace ormelgen_emit::oj_mapping {

namespace ast = ormel::ast;
namespace json = ormel::json;
namespace mp = mapping;
namespace repr = ocaml::repr;

namespace {

// Expression-level OCaml lookups read "ocaml_json" then "ocaml" under both targets.
constexpr ocaml::target T = ocaml::target::Json;

// Appends what `make` returns, built where it is stored: the vector converts it from `made`,
// whose conversion returns the item in the place of the new element, where a push_back would
// move its names and slots there (a record's fields are the many items).
template <class Make>
struct made {
  // A reference is enough: a `made` lives only for the emplace_back call it is passed to, and the
  // callable outlives that call.
  const Make& make;
  operator std::invoke_result_t<Make>() const { return make(); }
};
template <class T, class Make>
void append_made(std::vector<T>& items, const Make& make) {
  // `make` runs while the vector is adding the element, so it must not touch `items` itself. The
  // callers reserve the final count first, which keeps growth from moving the elements already
  // built.
  items.emplace_back(made<Make>{make});
}

// Fails with a located ormel::Failure at the first item whose JSON name an earlier one has.
// Only the items to which `json_name` gives a name (not null) are compared: the catch-all of an
// open enum is left out, while the JSON Schema export, which does not read open_enum, compares
// every item.
template <class Item, class Name>
void check_unique_json_names(const std::vector<Item>& items, const Name& json_name,
                             std::string_view what) {
  std::vector<json::json_name_at> names;
  names.reserve(items.size());
  for (const Item& item : items) {
    // Each entry points at the location inside its item, so `items` must stay unchanged until the
    // check below is over.
    if (const std::string* name = json_name(item)) names.push_back({*name, &item.loc});
  }
  json::check_unique_json_names(names, what);
}

// Requires exactly one variant with an argument, and that argument to be a string. In `A | B of
// int | C of string`, A is skipped, B becomes the catch-all and C then fails at the sum's
// location, before the int of B is looked at.
void check_json_sum(const ast::loc& l, const std::vector<mp::variant_mapping<reprs>>& variants) {
  const mp::variant_mapping<reprs>* catch_all = nullptr;
  for (const auto& v : variants) {
    if (!v.arg) continue;
    if (catch_all)
      error::error(l,
                   "Multiple variants have arguments, which doesn't make sense when combined with "
                   "<json open_enum>.");
    catch_all = &v;
  }
  // A sum of plain constants ends here. The dereference below relies on error::error not
  // returning.
  if (!catch_all)
    error::error(l,
                 "Missing catch-all case of the form `| Other of string`, required by <json "
                 "open_enum>.");
  // The node itself must be String: a wrapped string maps to Wrap and a named type to Name, so
  // both are refused even if a string lies behind them. The error points at the argument, not at
  // the sum.
  if (!std::holds_alternative<mp::String<reprs>>(catch_all->arg->base()))
    error::error(mp::loc_of_mapping(*catch_all->arg),
                 "The argument of this variant must be of type string as imposed by <json "
                 "open_enum>.");
}

// Maps the type expressions of one group; a field's JSON representation tells whether its
// member's null is its value, which `nulls` says once the group is added to it (none: never).
class mapper {
 public:
  // The rule is borrowed and may be null; it must outlive the mapper.
  explicit mapper(const ormel::json_null::nulls* nulls) : nulls_(nulls) {}

  // Every nested type comes back through here, and the overload of `map` is picked by the node's
  // static type, so a new kind of expression does not compile until it has an overload.
  jptr mapping_of_expr(const ast::type_expr& e) const {
    return std::visit([this](const auto& node) { return map(node); },
                      static_cast<const ast::type_expr_variant&>(e));
  }

 private:
  mp::variant_mapping<reprs> mapping_of_variant(const ast::variant& v) const {
    const auto* variant = std::get_if<ast::Variant>(&v);
    // Inherit clauses have to be expanded before mapping. Meeting one is a broken precondition
    // rather than a user's mistake, hence logic_error and not a located failure.
    if (!variant) throw std::logic_error("Oj_mapping: inherit clause in a sum");
    // Separate statements fix the order in which the lookups can fail: JSON name, doc, OCaml name,
    // then the argument's type. Reordering them changes which error is reported for a variant with
    // two mistakes.
    auto json_cons = json::get_json_cons(variant->name, variant->annot);
    auto doc = ormel::doc::get_doc(variant->loc, variant->annot);
    auto cons = ocaml::get_ocaml_cons(T, variant->name, variant->annot);
    // A null mapping marks a constant constructor; the open enum checks test for exactly this.
    auto arg = variant->payload ? mapping_of_expr(*variant->payload) : nullptr;
    return {variant->loc, std::string(variant->name), std::move(arg),
            repr::Variant{{std::move(cons), std::move(doc)}},
            json::repr::Variant{{std::move(json_cons)}}};
  }

  mp::field_mapping<reprs> mapping_of_field(const std::string& prefix, const ast::field& f) const {
    const auto* field = std::get_if<ast::Field>(&f);
    if (!field) throw std::logic_error("Oj_mapping: inherit clause in a record");
    auto [default_value, unwrapped] =
        ox_mapping::analyze_field(T, field->loc, field->kind, field->annot);
    auto json_fname = json::get_json_fname(field->name, field->annot);
    auto doc = ormel::doc::get_doc(field->loc, field->annot);
    const bool is_mutable = ocaml::get_ocaml_mutable(T, field->annot);
    auto fname = ocaml::get_ocaml_fname(T, prefix, field->name, field->annot);
    // The full type is mapped even when the field is unwrapped, so an option keeps its Option node
    // and the `unwrapped` flag in json::repr::Field is what tells the two apart.
    auto value = mapping_of_expr(*field->type);
    // A required member has no absent value to tell null from; an unwrapped option's member
    // holds its element.
    const bool own_null = nulls_ && field->kind != ast::field_kind::Required &&
                          (unwrapped ? nulls_->element_can_be_null(*field->type)
                                     : nulls_->can_be_null(*field->type));
    return {field->loc,
            std::string(field->name),
            std::move(value),
            repr::Field{{std::move(default_value), std::move(fname), std::move(doc), is_mutable}},
            json::repr::Field{{std::move(json_fname), unwrapped}, own_null},
            field->kind};
  }

  // A cell shares the OCaml description of a field, but has no name and cannot be mutable, so
  // those slots get an empty string and false. Its JSON slot is empty because a cell is found by
  // position.
  mp::cell_mapping<reprs> mapping_of_cell(const ast::cell& c) const {
    auto doc = ormel::doc::get_doc(c.loc, c.annot);
    auto default_value = ocaml::get_ocaml_default(T, c.annot);
    auto value = mapping_of_expr(*c.type);
    return {c.loc, std::move(value),
            repr::Cell{{std::move(default_value), "", std::move(doc), false}}, json::repr::Cell{}};
  }

  jptr map(const ast::Sum& s) const {
    const auto kind = ocaml::ocaml_sum_kind(T, s);
    auto json_sum = json::get_json_sum(s.annot);
    std::vector<mp::variant_mapping<reprs>> variants;
    variants.reserve(s.variants.size());
    // All variants are mapped before the sum as a whole is checked, so an error inside one variant
    // is reported ahead of a duplicate name or a bad catch-all.
    for (const auto& v : s.variants) append_made(variants, [&] { return mapping_of_variant(v); });
    // The catch-all of an open enum is read and written without its name.
    const bool open_enum = json_sum.json_open_enum;
    check_unique_json_names(
        variants,
        [&](const mp::variant_mapping<reprs>& v) -> const std::string* {
          // Under open_enum this leaves out each variant with an argument, even if there are
          // several; check_json_sum then refuses the sum when there is more than one.
          if (open_enum && v.arg) return nullptr;
          return &mapping::get<json::repr::Variant>(v.target_repr).variant.json_cons;
        },
        "variant of this sum");
    if (open_enum) check_json_sum(s.loc, variants);
    return mp::make<reprs>(mp::Sum<reprs>{s.loc, std::move(variants), repr::Sum{kind},
                                          json::repr::Sum{std::move(json_sum)}});
  }

  jptr map(const ast::Record& r) const {
    const auto kind = ocaml::get_ocaml_record(T, r.annot);
    // The prefix goes into the OCaml field names alone; the JSON name is looked up from the
    // schema's own field name, so changing the prefix does not alter the data.
    const auto prefix = ocaml::get_ocaml_field_prefix(T, r.annot);
    auto json_record = json::get_json_record(r.annot);
    std::vector<mp::field_mapping<reprs>> fields;
    fields.reserve(r.fields.size());
    for (const auto& f : r.fields) append_made(fields, [&] { return mapping_of_field(prefix, f); });
    // Names are compared after annotations are applied: a field `a` renamed to "b" in JSON
    // collides with a field `b` that keeps its name, though their schema names differ.
    check_unique_json_names(
        fields,
        [](const mp::field_mapping<reprs>& f) -> const std::string* {
          return &mapping::get<json::repr::Field>(f.target_repr).field.json_fname;
        },
        "field of this record");
    return mp::make<reprs>(mp::Record<reprs>{r.loc, std::move(fields), repr::Record{kind},
                                             json::repr::Record{std::move(json_record)}});
  }

  jptr map(const ast::Tuple& t) const {
    std::vector<mp::cell_mapping<reprs>> cells;
    cells.reserve(t.cells.size());
    for (const auto& c : t.cells) append_made(cells, [&] { return mapping_of_cell(c); });
    return mp::make<reprs>(
        mp::Tuple<reprs>{t.loc, std::move(cells), repr::Tuple{}, json::repr::Tuple{}});
  }

  jptr map(const ast::List& l) const {
    // The two forms are independent: the OCaml annotation picks the type in memory and the JSON
    // one the stored shape.
    const auto kind = ocaml::get_ocaml_list(T, l.annot);
    const auto json_list = json::get_json_list(l.annot);
    return mp::make<reprs>(mp::List<reprs>{
        {l.loc, mapping_of_expr(*l.type), repr::List{kind}, json::repr::List{json_list}}});
  }

  jptr map(const ast::Option& o) const {
    return mp::make<reprs>(
        mp::Option<reprs>{{o.loc, mapping_of_expr(*o.type), repr::Option{}, json::repr::Option{}}});
  }

  jptr map(const ast::Nullable& n) const {
    return mp::make<reprs>(mp::Nullable<reprs>{
        {n.loc, mapping_of_expr(*n.type), repr::Nullable{}, json::repr::Nullable{}}});
  }

  jptr map(const ast::Shared& s) const {
    // No return follows because error::error throws; the overload exists so that the visit covers
    // shared types.
    error::error(s.loc, "Sharing is not supported by the JSON interface");
  }

  jptr map(const ast::Wrap& w) const {
    // Read before the inner type is mapped, so a faulty wrap annotation is reported ahead of an
    // error inside the type it wraps.
    auto wrap = ocaml::get_ocaml_wrap({}, T, w.loc, w.annot);
    return mp::make<reprs>(mp::Wrap<reprs>{
        {w.loc, mapping_of_expr(*w.type), repr::Wrap{std::move(wrap)}, json::repr::Wrap{}}});
  }

  // Decided by the type name alone; the arguments of the predefined names are not looked at.
  jptr map(const ast::Name& n) const {
    // A view into the syntax tree, used only during this call; the Name node below gets its own
    // string.
    const std::string_view name = n.inst.name;
    if (name == "unit")
      return mp::make<reprs>(mp::Unit<reprs>{{n.loc, repr::Unit{}, json::repr::Unit{}}});
    if (name == "bool")
      return mp::make<reprs>(mp::Bool<reprs>{{n.loc, repr::Bool{}, json::repr::Bool{}}});
    if (name == "string")
      return mp::make<reprs>(mp::String<reprs>{{n.loc, repr::String{}, json::repr::String{}}});
    if (name == "abstract")
      return mp::make<reprs>(
          mp::Abstract<reprs>{{n.loc, repr::Abstract{}, json::repr::Abstract{}}});
    if (name == "int")
      return mp::make<reprs>(
          mp::Int<reprs>{{n.loc, repr::Int{ocaml::get_ocaml_int(T, n.annot)}, json::repr::Int{}}});
    if (name == "float")
      return mp::make<reprs>(mp::Float<reprs>{
          {n.loc, repr::Float{}, json::repr::Float{json::get_json_float(n.annot)}}});
    // Any other name is kept as a reference with its arguments mapped in order. Whether a
    // definition of that name exists is not checked here.
    std::vector<jptr> args;
    args.reserve(n.inst.args.size());
    for (const auto& a : n.inst.args) args.push_back(mapping_of_expr(*a));
    return mp::make<reprs>(
        mp::Name<reprs>{n.loc, std::string(name), std::move(args), std::nullopt});
  }

  jptr map(const ast::Tvar& v) const { return mp::make<reprs>(mp::Tvar<reprs>{v.loc, v.name}); }

  const ormel::json_null::nulls* nulls_;
};

void check_target(ocaml::target t) {
  if (t != ocaml::target::Json && t != ocaml::target::Bucklescript)
    throw std::invalid_argument("target must be json or bucklescript");
}

// Groups held as they are, or taken: then each group's trees go once it is mapped.
template <class Groups>
std::vector<jdef_group> map_groups(Groups& groups, ocaml::target t,
                                   const ormel::expand::type_origins& origins) {
  // One mapper serves all groups, since its null rule must still know the earlier groups when a
  // later one refers to them. Its constructor checks the target, which is why a wrong one fails
  // even with no groups.
  group_mapper map(t, origins, ormel::json_null::nulls(ox_emit::names_other_module(t)));
  std::vector<jdef_group> result;
  result.reserve(groups.size());
  for (auto& [is_cycle, items] : groups) {
    result.emplace_back(is_cycle, map(items));
    // The old body is returned as a temporary and destroyed at once, so the syntax trees of mapped
    // groups do not pile up beside their mappings. Nothing kept from the mapping may therefore
    // point into it. For const groups the branch is not compiled and the caller's trees stay.
    if constexpr (!std::is_const_v<Groups>) std::exchange(items, {});
  }
  return result;
}

}  // namespace

group_mapper::group_mapper(ocaml::target t, ormel::expand::type_origins origins,
                           std::optional<ormel::json_null::nulls> nulls)
    : t_(t), origins_(std::move(origins)), nulls_(std::move(nulls)) {
  check_target(t);
}

std::vector<jdef> group_mapper::operator()(const ast::module_body& items) {
  // Must come before any field is mapped: definitions of one group may refer to each other, and a
  // field asks the rule about such types as well.
  if (nulls_) nulls_->add(items);
  // Made afresh for each call, because it points into this object's optional and would dangle if
  // kept while the group_mapper is moved.
  const mapper map(nulls_ ? &*nulls_ : nullptr);
  std::vector<jdef> defs;
  defs.reserve(items.size());
  // The target reaches only the definition level here; the expressions inside go through the
  // callback, which reads its annotations under the fixed T.
  for (const auto& item : items)
    defs.push_back(ox_emit::def_of_ormel<reprs>(
        item.def, t_, json::repr::Def{}, json::repr::External{},
        [&](const ast::type_expr& e) { return map.mapping_of_expr(e); }, origins_));
  return defs;
}

std::vector<jdef_group> defs_of_ormel_modules(const ocaml::module_groups& groups, ocaml::target t,
                                              const ormel::expand::type_origins& origins) {
  // Groups is deduced as const here, so the trees are left in place.
  return map_groups(groups, t, origins);
}

std::vector<jdef_group> defs_of_ormel_modules(ocaml::module_groups&& groups, ocaml::target t,
                                              const ormel::expand::type_origins& origins) {
  // A named rvalue reference is an lvalue, so Groups is deduced as non-const and each body is
  // emptied in turn without a std::move.
  return map_groups(groups, t, origins);
}

}  // namespace ormelgen_emit::oj_mapping

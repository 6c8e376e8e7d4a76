// TypeScript type texts of schema type expressions, list representations, field value types
// and defaults.
#include "ormel/json.h"
#include "ormelts/codegen.h"
#include "ormelts/ts_annot.h"

namespace ormelts::codegen {

namespace {

// The name node of "string" itself: an alias of string does not make an object key.
bool is_string_name(const ast::type_expr& t) {
  const auto* name = std::get_if<ast::Name>(&t);
  return name && name->inst.name == "string" && name->inst.args.empty();
}

// Null unless the node is itself a tuple of exactly two cells; an alias of a pair gives null too.
// The result points into `t`, so it must not outlive that node.
const ast::shared_array<ast::cell>* pair_cells(const ast::type_expr& t) {
  const auto* tuple = std::get_if<ast::Tuple>(&t);
  return tuple && tuple->cells.size() == 2 ? &tuple->cells : nullptr;
}

}  // namespace

// Combines two independent annotations: JSON object or array, TypeScript map or array. For (string
// * int) list, both set gives Object_dict, JSON object alone Object_list, map alone Array_dict and
// neither Array_list. The type text and the implicit default both go through this choice, so a
// field's type and its default agree.
list_kind assoc_kind(const ast::loc& l, const ast::type_expr& element, const ast::annot& a) {
  const auto json = ormel::json::get_json_list(a);
  const auto ts = ts_annot::get_ts_assoc_repr(a);
  const bool map = ts == ts_annot::ts_assoc_repr::Map;
  const auto* cells = pair_cells(element);
  if (json == ormel::json::json_list::Object) {
    // The null test must come first, since the key test dereferences the cells. The key has to be
    // a string because it becomes a JSON member name.
    if (!cells || !is_string_name(*(*cells)[0].type)) ast::error_at(l, "not a (string * _) list");
    const auto& value = (*cells)[1].type;
    return map ? list_kind{Object_dict{value}} : list_kind{Object_list{value}};
  }
  // A plain list accepts any element type, so the pair is demanded only after this return.
  if (!map) return Array_list{};
  if (!cells) ast::error_at(l, "not a (_ * _) list");
  return Array_dict{(*cells)[0].type, (*cells)[1].type};
}

// Peels nested wraps until another node is reached, so make_type_def sees the record or sum
// beneath them. The result shares ownership of the inner node. Only the outermost nodes are
// examined: a type variable deeper inside is left for type_name_of to refuse.
ast::type_ptr unwrap(const ast::type_ptr& e) {
  if (const auto* wrap = std::get_if<ast::Wrap>(e.get())) return unwrap(wrap->type);
  if (const auto* shared = std::get_if<ast::Shared>(e.get()))
    not_implemented(shared->loc, "cyclic references");
  if (const auto* tvar = std::get_if<ast::Tvar>(e.get()))
    not_implemented(tvar->loc, "parametrized type");
  return e;
}

namespace {

// The TypeScript type of a predefined name; none for the others.
std::optional<std::string_view> predefined_type_name(std::string_view name) {
  if (name == "string") return "string";
  if (name == "float") return "number";
  if (name == "bool") return "boolean";
  if (name == "int") return "Int";
  if (name == "unit") return "null";
  if (name == "abstract") return "any";
  return std::nullopt;
}

void list_type_name(std::string& out, const env& e, const ast::List& list) {
  std::visit(ast::overloaded{
                 [&](const Array_dict& d) {
                   // The value's text first, so that its errors come before the key's.
                   const auto value = concat(type_of{e, *d.value});
                   append(out, "Map<", type_of{e, *d.key}, ", ", value, ">");
                 },
                 [&](const Object_dict& d) {
                   append(out, "Map<string, ", type_of{e, *d.value}, ">");
                 },
                 [&](const auto&) {
                   // Array_list and Object_list both end here. The element type is written whole,
                   // so a (string * int) list kept as an array becomes [string, Int][] even when
                   // its JSON form is an object.
                   append(out, type_of{e, *list.type}, "[]");
                 },
             },
             assoc_kind(list.loc, *list.type, list.annot));
}

void type_name_of(std::string& out, const env& e, const ast::type_expr& t) {
  std::visit(ast::overloaded{
                 [](const ast::Sum& s) { not_implemented(s.loc, "inline sum types"); },
                 [](const ast::Record& r) { not_implemented(r.loc, "inline records"); },
                 [&](const ast::Tuple& tu) {
                   tuple_type{e, tu.cells}(out);
                 },
                 [&](const ast::List& l) { list_type_name(out, e, l); },
                 [&](const ast::Option& o) {
                   append(out, "Option<", type_of{e, *o.type}, ">");
                 },
                 [&](const ast::Nullable& n) {
                   // The parentheses matter once a suffix follows: a list of nullable int must
                   // read (Int | null)[], because Int | null[] would mean an Int or an array of
                   // nulls.
                   append(out, "(", type_of{e, *n.type}, " | null)");
                 },
                 [](const ast::Shared& s) { not_implemented(s.loc, "shared"); },
                 [](const ast::Wrap& w) { not_implemented(w.loc, "wrap"); },
                 [&](const ast::Name& n) {
                   if (!n.inst.args.empty()) not_implemented(n.loc, "parametrized types");
                   // Predefined names are matched before type_name is asked, so a schema
                   // definition called "string" could not change what the name means here.
                   if (const auto predefined = predefined_type_name(n.inst.name.view()))
                     return append(out, *predefined);
                   append(out, type_name(e, n.inst.name.str()));
                 },
                 [](const ast::Tvar& v) { not_implemented(v.loc, "type variables"); },
             },
             static_cast<const ast::type_expr_variant&>(t));
}

}  // namespace

void type_of::operator()(std::string& out) const { type_name_of(out, e, t); }

std::string type_name_of_expr(const env& e, const ast::type_expr& t) {
  return concat(type_of{e, t});
}

// Gives the TypeScript expression for a type's implicit default, or none where there is no obvious
// value: tuples, records, sums, type variables and names defined in the schema. An alias is not
// followed, so a name standing for a list has no default here.
std::optional<std::string> get_default_default(const ast::type_expr& t) {
  if (const auto* list = std::get_if<ast::List>(&t)) {
    const auto kind = assoc_kind(list->loc, *list->type, list->annot);
    const bool map =
        std::holds_alternative<Array_dict>(kind) || std::holds_alternative<Object_dict>(kind);
    return map ? "new Map()" : "[]";
  }
  if (std::holds_alternative<ast::Option>(t) || std::holds_alternative<ast::Nullable>(t))
    return "null";
  // Shared and wrapped types take the default of what they enclose, although type_name_of refuses
  // to write either of them.
  if (const auto* shared = std::get_if<ast::Shared>(&t)) return get_default_default(*shared->type);
  if (const auto* wrap = std::get_if<ast::Wrap>(&t)) return get_default_default(*wrap->type);
  const auto* name = std::get_if<ast::Name>(&t);
  if (!name || !name->inst.args.empty()) return std::nullopt;
  const auto& n = name->inst.name;
  if (n == "string") return "\"\"";
  if (n == "float") return "0.0";
  if (n == "bool") return "false";
  if (n == "unit" || n == "abstract") return "null";
  if (n == "int") return "0";
  return std::nullopt;
}

// An explicit annotation wins and its text is returned unchanged. The type is then not inspected
// at all, so a list annotation that assoc_kind would reject raises no error from this call.
std::optional<std::string> get_ts_default(const ast::type_expr& t, const ast::annot& field_annot) {
  if (auto explicit_default = ts_annot::get_ts_default(field_annot)) return explicit_default;
  return get_default_default(t);
}

// An optional field is written with "?", so its option layer is dropped: `int option` yields int,
// and field_def prints "x?: Int;". Other field kinds keep their type as it is. The option must be
// the outermost node; a nullable, a wrap or an alias of an option is refused.
ast::type_ptr unwrap_field_type(const ast::loc& l, std::string_view field_name,
                                ast::field_kind kind, const ast::type_ptr& t) {
  if (kind != ast::field_kind::Optional) return t;
  if (const auto* option = std::get_if<ast::Option>(t.get())) return option->type;
  ast::error_at(l, "the type of optional field '" + std::string(field_name) +
                       "' should be of the form 'xxx option'");
}

// Cells are written in order, so int * string gives [Int, string]; no cells give [].
void tuple_type::operator()(std::string& out) const {
  out.push_back('[');
  for (std::size_t i = 0; i < cells.size(); ++i)
    append(out, i > 0 ? ", " : "", type_of{e, *cells[i].type});
  out.push_back(']');
}

}  // namespace ormelts::codegen

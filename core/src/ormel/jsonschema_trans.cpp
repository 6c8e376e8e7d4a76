// From the schema tree to the intermediate form: one json_schema_type per type expression.
#include <fmt/format.h>

#include "ormel/ast.h"
#include "ormel/deref.h"
#include "ormel/doc.h"
#include "ormel/failure.h"
#include "ormel/json.h"
#include "ormel/jsonschema.h"
#include "ormel/quote.h"
#include "ormel/utf8.h"

namespace ormel::jsonschema {

namespace {

using ast::overloaded;

// What stays the same through one translation. It holds references, so the root name and the
// definitions must outlive it; trans_full_module keeps both alive until it returns.
struct context {
  bool additional_properties;
  const std::string& root_type;
  const deref::definitions& defs;
};

// JSON text is Unicode: one other byte in a name or a description would make the document, which
// holds every definition, no JSON at all.
constexpr std::string_view needs_utf8 = "is not UTF-8 text, which a JSON Schema document needs";

// Returns nothing when there is no documentation, which callers keep apart from an empty text.
// Text that is not UTF-8 is an error located at `l`, the place of the documented item.
std::optional<std::string> trans_description_simple(const ast::loc& l, const ast::annot& a) {
  const auto d = doc::get_doc(l, a);
  if (!d) return std::nullopt;
  auto text = doc::text::print_blocks(*d);
  if (!utf8::is_valid(text)) ast::error_at(l, fmt::format("The documentation here {}", needs_utf8));
  return text;
}

std::string utf8_json_name(const ast::loc& l, std::string json_name) {
  if (!utf8::is_valid(json_name))
    ast::error_at(l, fmt::format("The JSON name {} {}", quote(json_name), needs_utf8));
  return json_name;
}

// The same text as zero or one JSON member, ready to be put in front of a property's or constant's
// own members.
description trans_description(const ast::loc& l, const ast::annot& a) {
  const auto text = trans_description_simple(l, a);
  if (!text) return {};
  return {{"description", *text}};
}

// The root has no entry under "definitions": it is the document itself.
std::string make_id(const context& cx, const std::string& type_name) {
  if (type_name == cx.root_type) return "#";
  return "#/definitions/" + type_name;
}

json_schema_type trans_type_expr(const context& cx, const ast::type_expr& e);

// The intermediate form is recursive, so a nested type is held through a pointer.
json_schema_ptr trans_ptr(const context& cx, const ast::type_expr& e) {
  return std::make_shared<const json_schema_type>(trans_type_expr(cx, e));
}

// Being [[noreturn]], it lets callers use the pointer from their std::get_if after the null check
// without an else branch.
[[noreturn]] void unsupported_inherit(const ast::Inherit& i) {
  ast::error_at(i.loc, "unsupported: inherit");
}

// Adds the variant's JSON name to `names`, checked once every variant is translated.
json_schema_type trans_variant(const context& cx, const ast::variant& v,
                               std::vector<ormel::json::json_name_at>& names) {
  const auto* x = std::get_if<ast::Variant>(&v);
  if (!x) unsupported_inherit(std::get<ast::Inherit>(v));
  const std::string json_name =
      utf8_json_name(x->loc, ormel::json::get_json_cons(x->name, x->annot));
  // Stores the address of the location in the schema tree, not a copy, so the tree must stay in
  // place until the names have been checked.
  names.push_back({json_name, &x->loc});
  Const constant{json_name, trans_description(x->loc, x->annot)};
  if (!x->payload) return constant;
  // A variant with a payload is a two-item array: `B of int` becomes the constant "B" followed by
  // an integer, matching ["B", 3]. Without a payload it is the bare constant, matching "B". The
  // documentation goes with the constant in both cases.
  return Tuple{{std::move(constant), trans_type_expr(cx, *x->payload)}};
}

json_schema_type trans_sum(const context& cx, const ast::Sum& s) {
  Union u;
  std::vector<ormel::json::json_name_at> names;
  names.reserve(s.variants.size());
  for (const auto& v : s.variants) u.alternatives.push_back(trans_variant(cx, v, names));
  // Runs after the loop, so an error inside any variant is reported before a clash of names.
  ormel::json::check_unique_json_names(names, "variant of this sum");
  return u;
}

// An optional field stores its option's inner value, also when the option stands behind a
// name: one that expansion made for an application (string option pair), or an alias.
const ast::type_expr& field_value_type(const context& cx, const ast::Field& f) {
  // Only optional fields are unwrapped. A field of another kind that has an option type keeps the
  // whole sum of "Some" and "None".
  if (f.kind != ast::field_kind::Optional) return *f.type;
  // With `type o = int option`, the field `?x : o` gets the schema of int, not a reference to o.
  if (const auto* option = std::get_if<ast::Option>(&deref::deref(cx.defs, *f.type)))
    return *option->type;
  // An optional field whose type leads to no option is translated as it is written.
  return *f.type;
}

json_schema_type trans_record(const context& cx, const ast::Record& r) {
  Object o;
  o.additional_properties = cx.additional_properties;
  std::vector<ormel::json::json_name_at> names;
  names.reserve(r.fields.size());
  for (const auto& entry : r.fields) {
    const auto* f = std::get_if<ast::Field>(&entry);
    if (!f) unsupported_inherit(std::get<ast::Inherit>(entry));
    std::string json_name = utf8_json_name(f->loc, ormel::json::get_json_fname(f->name, f->annot));
    names.push_back({json_name, &f->loc});
    description d = trans_description(f->loc, f->annot);
    // The description is kept on the property and not in the type, which may be a reference shared
    // with other fields.
    o.properties.push_back({json_name, trans_ptr(cx, field_value_type(cx, *f)), std::move(d)});
    // The last use of `json_name`, so it can be moved from; the two uses above take copies. Fields
    // left out of `required` may be absent from the object.
    if (ast::is_required(f->kind)) o.required.push_back(std::move(json_name));
  }
  ormel::json::check_unique_json_names(names, "field of this record");
  return o;
}

json_schema_type trans_tuple(const context& cx, const ast::Tuple& t) {
  Tuple out;
  for (const auto& c : t.cells) out.items.push_back(trans_type_expr(cx, *c.type));
  return out;
}

// Compares the name as written and does not look behind aliases: with `type key = string`, a cell
// of type key does not count as a string.
bool is_string_name(const ast::type_expr& e) {
  const auto* name = std::get_if<ast::Name>(&e);
  return name && name->inst.name == "string";
}

json_schema_type trans_list(const context& cx, const ast::List& l) {
  // The annotation decides between the two forms. In the array form the items may be of any
  // supported type; the object form below needs pairs whose first cell can serve as a member name.
  if (ormel::json::get_json_list(l.annot) == ormel::json::json_list::Array) {
    return Array{trans_ptr(cx, *l.type)};
  }
  // The pair has to be written directly as the list's item type; a name that stands for a pair is
  // refused.
  const auto* pair = std::get_if<ast::Tuple>(l.type.get());
  if (!pair || pair->cells.size() != 2 || !is_string_name(*pair->cells[0].type)) {
    ast::error_at(l.loc,
                  "This type expression is not of the form (string * _) list. "
                  "It can't be represented as a JSON object.");
  }
  // The key's type is dropped, as JSON member names are strings anyway. `(string * int) list`
  // becomes an object whose every member is an integer.
  return Map{trans_ptr(cx, *pair->cells[1].type)};
}

// The sum of "Some" with the payload and "None", undocumented.
json_schema_type trans_option(const context& cx, const ast::Option& o) {
  // An `int option` thus matches ["Some", 3] or "None". As it has the same shape as a written sum,
  // a nullable around it is handled by the same rule for unions.
  return Union{{Tuple{{Const{"Some", {}}, trans_type_expr(cx, *o.type)}}, Const{"None", {}}}};
}

// Predefined names are tested first and become schemas in place. A name that remains, without
// arguments, is taken as a definition of the module and becomes a reference, so recursive types
// end here rather than being expanded forever.
json_schema_type trans_name(const context& cx, const ast::Name& n) {
  const std::string name = n.inst.name.str();
  if (name == "unit") return Null{};
  if (name == "bool") return Boolean{};
  if (name == "int") return Integer{};
  if (name == "float") return Number{};
  if (name == "string") return String{};
  // Expansion leaves only applications of abstract types (int ext, with type 'a ext =
  // abstract), whose definition it drops: any JSON value, like abstract itself.
  if (name == "abstract" || !n.inst.args.empty()) return Any{};
  return Ref{make_id(cx, name)};
}

// Dispatches on the form of the expression and recurses through the helpers above. The branches
// that only raise an error spell out their return type, because std::visit needs the same one from
// every branch. A wrap leaves no trace: its inner type is translated in its place.
json_schema_type trans_type_expr(const context& cx, const ast::type_expr& e) {
  return std::visit(overloaded{[&](const ast::Sum& x) { return trans_sum(cx, x); },
                               [&](const ast::Record& x) { return trans_record(cx, x); },
                               [&](const ast::Tuple& x) { return trans_tuple(cx, x); },
                               [&](const ast::List& x) { return trans_list(cx, x); },
                               [&](const ast::Option& x) { return trans_option(cx, x); },
                               [&](const ast::Nullable& x) -> json_schema_type {
                                 return Nullable{trans_ptr(cx, *x.type)};
                               },
                               [&](const ast::Shared& x) -> json_schema_type {
                                 ast::error_at(x.loc, "unsupported: shared");
                               },
                               [&](const ast::Wrap& x) { return trans_type_expr(cx, *x.type); },
                               [&](const ast::Name& x) { return trans_name(cx, x); },
                               [&](const ast::Tvar& x) -> json_schema_type {
                                 ast::error_at(x.loc, "unsupported: parametrized types");
                               }},
                    static_cast<const ast::type_expr_variant&>(e));
}

json_schema_def trans_item(const context& cx, const ast::type_def& d) {
  // Checked before the body is translated, so the error stands at the definition and not at the
  // first type variable within it.
  if (!d.param.empty()) ast::error_at(d.loc, "unsupported: parametrized types");
  auto text = trans_description_simple(d.loc, d.annot);
  return {d.name, std::move(text), trans_type_expr(cx, *d.expr)};
}

// The present texts joined by blank lines; an empty text still counts as present.
std::string join_descriptions(const std::vector<std::optional<std::string>>& texts) {
  std::string joined;
  // A flag rather than a test for an empty `joined`, so that an empty first text is still followed
  // by a separator. The texts "a", none and "b" give "a", a blank line and "b".
  bool first = true;
  for (const auto& text : texts) {
    if (!text) continue;
    if (!first) joined += "\n\n";
    joined += *text;
    first = false;
  }
  return joined;
}

}  // namespace

translated_module trans_full_module(bool additional_properties, const std::string& src_name,
                                    const std::string& root_type, const ast::full_module& m) {
  // Checked here because the name goes into the root's description below, which must be UTF-8 like
  // every other text.
  if (!utf8::is_valid(src_name))
    throw Failure(fmt::format("The source name {} {}", quote(src_name), needs_utf8));
  const deref::definitions defs(m.body);
  const context cx{additional_properties, root_type, defs};
  std::vector<json_schema_def> roots, others;
  for (const auto& item : m.body) {
    // Every definition is translated, whether or not the root refers to it, so an unsupported form
    // anywhere in the module makes the export fail.
    json_schema_def def = trans_item(cx, item.def);
    (def.name == root_type ? roots : others).push_back(std::move(def));
  }
  if (roots.empty()) {
    throw Failure(
        fmt::format("Cannot find definition for the requested root type '{}'", root_type));
  }
  if (roots.size() > 1) {
    throw Failure(fmt::format("Found multiple definitions for type '{}'", root_type));
  }
  json_schema_def root = std::move(roots.front());
  // Replaces the root's own description with up to three texts: the source line, the module's
  // documentation and the root's. The first is always there, so the document always has a
  // description. The old value is read into the list before the assignment overwrites it.
  root.description =
      join_descriptions({fmt::format("Translated by ormelcat from {}.", src_name),
                         trans_description_simple(m.head.loc, m.head.annot), root.description});
  return {std::move(root), std::move(others)};
}

}  // namespace ormel::jsonschema

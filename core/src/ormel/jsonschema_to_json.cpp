// From the intermediate form to the JSON document.
#include <algorithm>

#include "ormel/ast.h"
#include "ormel/jsonschema.h"

namespace ormel::jsonschema {

namespace {

using ast::overloaded;

using members = std::vector<json_member>;

// Returns bare members rather than a finished object, so that callers can put a description in
// front of them or wrap them in "anyOf". With `nullable` set, the schema must also admit null, and
// each form does that in its own way. Declared ahead because it and the helpers below call each
// other for nested types.
members type_expr_to_assoc(json_schema_version version, const json_schema_type& t,
                           bool nullable = false);

json_value type_expr_to_json(json_schema_version version, const json_schema_type& t,
                             members extra = {}) {
  members m = type_expr_to_assoc(version, t);
  // `extra` comes first, so a description stands before the "type" or "$ref" that it describes.
  extra.insert(extra.end(), std::make_move_iterator(m.begin()), std::make_move_iterator(m.end()));
  return json_object{std::move(extra)};
}

json_array array_of(json_schema_version version, const std::vector<json_schema_type>& items) {
  json_array a;
  for (const auto& item : items) a.items.push_back(type_expr_to_json(version, item));
  return a;
}

// Gives "type": "integer" for a plain integer, and "type": ["integer", "null"] for a nullable one.
json_member make_type_property(const std::string& name, bool nullable) {
  if (!nullable) return {"type", name};
  return {"type", json_array{{name, std::string("null")}}};
}

// References and constants have no "type" to widen, so null is admitted beside them.
members admit_null(members object, bool nullable) {
  if (!nullable) return object;
  json_object null_type{{{"type", std::string("null")}}};
  // "anyOf" rather than "oneOf": the definition behind a "$ref" may admit null itself, and null
  // would then match both branches, which "oneOf" refuses.
  return {{"anyOf", json_array{{std::move(null_type), json_object{std::move(object)}}}}};
}

// Fixes the length from both sides: "minItems" refuses a shorter array, and a false schema for
// whatever follows the listed items refuses a longer one. A pair gets "minItems": 2 and two item
// schemas.
members tuple_members(json_schema_version version, const Tuple& t, bool nullable) {
  members m{make_type_property("array", nullable),
            {"minItems", static_cast<std::int64_t>(t.items.size())}};
  // Both metaschemas refuse an empty list of item schemas; "items": false alone admits [] only.
  if (t.items.empty()) {
    m.emplace_back("items", false);
    return m;
  }
  // The two editions name the same things differently. In 2020-12 "prefixItems" lists the schemas
  // by position and "items" governs the rest; in 2019-09 a list under "items" goes by position and
  // "additionalItems" governs the rest.
  if (version == json_schema_version::Draft_2020_12) {
    m.emplace_back("items", false);
    m.emplace_back("prefixItems", array_of(version, t.items));
  } else {
    m.emplace_back("additionalItems", false);
    m.emplace_back("items", array_of(version, t.items));
  }
  return m;
}

members object_members(json_schema_version version, const Object& o, bool nullable) {
  json_array required;
  for (const auto& name : o.required) required.items.emplace_back(name);
  members m{make_type_property("object", nullable), {"required", std::move(required)}};
  // Written only to forbid: a schema without this member lets other members through.
  if (!o.additional_properties) m.emplace_back("additionalProperties", false);
  json_object properties;
  for (const auto& p : o.properties) {
    // The field's description goes beside its type's members, inside the property's own schema, so
    // a field that is a "$ref" keeps its own text.
    properties.members.emplace_back(p.json_name,
                                    type_expr_to_json(version, *p.type, p.description));
  }
  m.emplace_back("properties", std::move(properties));
  return m;
}

// Under "oneOf" null must match exactly one alternative: the first array takes it into its
// "type", or, when no alternative is an array, the first constant admits it. A sum without
// variants admits nothing ("oneOf" must not be empty), or null alone.
members union_members(json_schema_version version, const Union& u, bool nullable) {
  if (u.alternatives.empty()) {
    if (nullable) return {{"type", std::string("null")}};
    return {{"not", json_object{}}};
  }
  // The translation makes alternatives of two kinds only, a constant or a tuple that starts with
  // one, so what is no constant here is an array.
  const auto is_const = [](const json_schema_type& t) { return std::holds_alternative<Const>(t); };
  const auto first_array = std::find_if_not(u.alternatives.begin(), u.alternatives.end(), is_const);
  // For a nullable `A | B of int` the tuple of B is picked and its "type" becomes ["array",
  // "null"]. For a nullable `A | B` it is the constant A, which becomes an "anyOf" of null and
  // "A".
  const auto takes_null = first_array == u.alternatives.end() ? u.alternatives.begin() : first_array;
  json_array alternatives;
  for (auto alt = u.alternatives.begin(); alt != u.alternatives.end(); ++alt) {
    const bool alt_nullable = nullable && alt == takes_null;
    // Calls type_expr_to_assoc directly because type_expr_to_json has no way to pass `nullable`
    // on.
    alternatives.items.push_back(json_object{type_expr_to_assoc(version, *alt, alt_nullable)});
  }
  return {{"oneOf", std::move(alternatives)}};
}

members type_expr_to_assoc(json_schema_version version, const json_schema_type& t, bool nullable) {
  const auto simple = [&](const char* name) { return members{make_type_property(name, nullable)}; };
  // Null and Any disregard `nullable`, since they admit null already. Nullable adds no members of
  // its own: it passes true down to its inner type, so a nullable within a nullable comes out the
  // same as a single one.
  return std::visit(
      overloaded{[&](const Null&) {
                   return members{{"type", std::string("null")}};
                 },
                 [&](const Boolean&) { return simple("boolean"); },
                 [&](const Integer&) { return simple("integer"); },
                 [&](const Number&) { return simple("number"); },
                 [&](const String&) { return simple("string"); },
                 [&](const Any&) { return members{}; },
                 [&](const Ref& r) {
                   return admit_null({{"$ref", r.target}}, nullable);
                 },
                 [&](const Array& a) {
                   return members{make_type_property("array", nullable),
                                  {"items", type_expr_to_json(version, *a.items)}};
                 },
                 [&](const Tuple& x) { return tuple_members(version, x, nullable); },
                 [&](const Object& o) { return object_members(version, o, nullable); },
                 [&](const Map& x) {
                   return members{make_type_property("object", nullable),
                                  {"additionalProperties", type_expr_to_json(version, *x.values)}};
                 },
                 [&](const Union& u) { return union_members(version, u, nullable); },
                 [&](const Nullable& x) { return type_expr_to_assoc(version, *x.inner, true); },
                 [&](const Const& c) {
                   // The description is placed before "const"; when null is admitted too, both
                   // move together into the second branch of the "anyOf".
                   members m = c.description;
                   m.emplace_back("const", c.value);
                   return admit_null(std::move(m), nullable);
                 }},
      static_cast<const json_schema_type::variant&>(t));
}

json_member def_to_json(json_schema_version version, const json_schema_def& d) {
  members extra;
  // Tests for presence, not for content: an empty text still gives a "description" member.
  if (d.description) extra.emplace_back("description", *d.description);
  return {d.name, type_expr_to_json(version, d.type, std::move(extra))};
}

std::string schema_uri(json_schema_version version) {
  return version == json_schema_version::Draft_2020_12
             ? "https://json-schema.org/draft/2020-12/schema"
             : "https://json-schema.org/draft/2019-09/schema";
}

}  // namespace

// The root's schema is spread over the top level of the document, which is why a reference to the
// root is "#". The others are entered under "definitions" by name, where the
// "#/definitions/<name>" targets made by the translation find them.
json_value to_json(json_schema_version version, const translated_module& t) {
  members document{{"$schema", schema_uri(version)}, {"title", t.root.name}};
  // The name half of the pair is dropped, having become the title. The std::get holds because
  // type_expr_to_json returns a json_object for every form.
  auto root = std::get<json_object>(def_to_json(version, t.root).second);
  for (auto& m : root.members) document.push_back(std::move(m));
  json_object definitions;
  for (const auto& d : t.others) definitions.members.push_back(def_to_json(version, d));
  document.emplace_back("definitions", std::move(definitions));
  return json_object{std::move(document)};
}

}  // namespace ormel::jsonschema

// Exported TypeScript types of the schema's definitions: object types for records, unions
// tagged by `kind` for sums, aliases for the rest.
#include <fmt/format.h>

#include <stdexcept>

#include "ormel/sort.h"
#include "ormelts/codegen.h"

namespace ormelts::codegen {

using indent::Block;
using indent::Inline;
using indent::Line;
using indent::nodes;

namespace {

// The loader resolves inherit clauses before the generator sees the tree.
[[noreturn]] void unresolved_inherit() {
  throw std::logic_error("ormelts: inherit clause left in a loaded schema");
}

// A comment's text must not close the comment early.
std::string comment_safe(std::string text) {
  for (auto at = text.find("*/"); at != std::string::npos; at = text.find("*/", at))
    text.replace(at, 2, "*\\/");
  return text;
}

indent::t case_type(const env& e, const ast::Variant& c, std::string_view json_name) {
  const auto comment =
      json_name == c.name ? "" : " /* JSON: \"" + comment_safe(double_esc(json_name)) + "\" */";
  const auto kind = string_of_case_name(c.name) + comment;
  if (!c.payload) return Line{concat("| { kind: ", kind, " }")};
  return Line{concat("| { kind: ", kind, "; value: ", type_of{e, *c.payload}, " }")};
}

// Two cases with one JSON name would be read back as one of them (as the OCaml readers, the
// generator refuses them even where the payload would tell them apart).
std::vector<std::string> json_case_names(
    const std::vector<std::reference_wrapper<const ast::Variant>>& cases) {
  std::vector<std::string> names;
  names.reserve(cases.size());  // `seen` keeps views of them
  ormel::seen_names seen(cases.size());
  for (const ast::Variant& c : cases) {
    const auto& json = names.emplace_back(json_case_name(c));
    if (const auto first = seen.add(json))
      ast::error_at(c.loc, fmt::format("variants {} and {} have the same JSON name {}",
                                       cases[*first].get().name, c.name, json));
  }
  return names;
}

indent::t sum_type(const env& e, const std::string& name, const ast::Sum& sum) {
  const auto flat = flatten_variants(sum.variants);
  const auto json_names = json_case_names(flat);
  std::vector<indent::t> cases;
  cases.reserve(flat.size());
  for (std::size_t i = 0; i < flat.size(); ++i)
    cases.push_back(case_type(e, flat[i], json_names[i]));
  // "export type T =" with no case would not parse; an object whose kind can have no value
  // has no value either, and the writer's switch on x.kind still type-checks.
  if (cases.empty()) return Line{concat("export type ", name, " = { kind: never }")};
  return Inline{nodes(Line{concat("export type ", name, " =")}, Inline{std::move(cases)})};
}

indent::t field_def(const env& e, ormel::unique_name::t& translator, const ast::Field& f) {
  const auto member = member_name(translator, f);
  const auto value_type = unwrap_field_type(f.loc, f.name, f.kind, f.type);
  const auto optional = f.kind == ast::field_kind::Optional ? "?" : "";
  return Line{concat(member, optional, ": ", type_of{e, *value_type}, ";")};
}

indent::t record_type(const env& e, ormel::unique_name::t& translator, const std::string& name,
                      const ast::Record& record) {
  const auto plain = record_fields(record.fields);
  std::vector<indent::t> fields;
  fields.reserve(plain.size());
  for (const ast::Field& f : plain) fields.push_back(field_def(e, translator, f));
  return Inline{
      nodes(Line{concat("export type ", name, " = {")}, Block{std::move(fields)}, Line{"}"})};
}

}  // namespace

namespace {

// The plain items of a record or sum, referred to where they stand.
template <typename Plain, typename Item>
std::vector<std::reference_wrapper<const Plain>> plain_items(const ast::shared_array<Item>& items) {
  std::vector<std::reference_wrapper<const Plain>> plain;
  plain.reserve(items.size());
  for (const auto& item : items) {
    const auto* p = std::get_if<Plain>(&item);
    if (!p) unresolved_inherit();
    plain.emplace_back(*p);
  }
  return plain;
}

}  // namespace

std::vector<std::reference_wrapper<const ast::Variant>> flatten_variants(
    const ast::shared_array<ast::variant>& variants) {
  return plain_items<ast::Variant>(variants);
}

std::vector<std::reference_wrapper<const ast::Field>> record_fields(
    const ast::shared_array<ast::field>& fields) {
  return plain_items<ast::Field>(fields);
}

void reserve_good_type_names(ormel::unique_name::t& translator, const ast::module_body& items) {
  // Each refusal below stands for a module that would not compile: two declarations of one
  // name, a name that hides a type the module uses (the support library declares Int and
  // Option and uses the standard Map), a name that is no identifier.
  std::vector<std::string> camels;
  camels.reserve(items.size());
  // The item that first has each name in camel case.
  ormel::sort::rank_index<std::string> first_of(camels);
  first_of.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& def = items[i].def;
    const auto& camel = camels.emplace_back(to_camel_case(def.name));
    if (!is_ts_identifier(camel))
      ast::error_at(def.loc, fmt::format("type name {} is \"{}\" in TypeScript, which is not an "
                                         "identifier",
                                         def.name, camel));
    if (camel == "Int" || camel == "Option" || camel == "Map")
      ast::error_at(def.loc, fmt::format("type name {} is {} in TypeScript, a type that the "
                                         "support library uses",
                                         def.name, camel));
    if (const int first = first_of.find(camel); first < 0)
      first_of.enter(i);
    else if (const auto& first_name = items[static_cast<std::size_t>(first)].def.name;
             first_name != def.name)
      ast::error_at(def.loc, fmt::format("type names {} and {} are both {} in TypeScript",
                                         first_name, def.name, camel));
    trans(translator, camel);
  }
}

indent::t make_type_def(const env& e, ormel::unique_name::t& translator, const ast::type_def& def) {
  if (!def.param.empty()) not_implemented(def.loc, "parametrized type");
  const auto name = type_name(e, def.name);
  const auto body = unwrap(def.expr);
  if (const auto* record = std::get_if<ast::Record>(body.get()))
    return record_type(e, translator, name, *record);
  if (const auto* sum = std::get_if<ast::Sum>(body.get())) return sum_type(e, name, *sum);
  return Line{concat("export type ", name, " = ", type_of{e, *def.expr})};
}

}  // namespace ormelts::codegen

// Reading and editing annotations: field lookups with section precedence, merging of
// same-named sections, fresh share ids, and validation against an annotation schema.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ormel/ast.h"

namespace ormel::annot {

// A parse function maps a field's text to a value, or to nothing when the text is invalid.
template <typename Parse>
using parsed_t = typename std::invoke_result_t<const Parse&, const std::string&>::value_type;

// The parse function of fields whose text is taken as it stands.
inline std::optional<std::string> any_text(const std::string& s) { return s; }

namespace detail {

// The field found by the section search, with the section it was found under.
struct found {
  std::string section;
  const ast::annot_field* field;
};

// Tries `sections` in order; fails on a duplicate under a tried section.
std::optional<found> search(const std::vector<std::string>& sections, const std::string& field_name,
                            const ast::annot& a);

// The occurrences of the first listed section that holds the field at all.
std::pair<std::string, std::vector<const ast::annot_field*>> first_occurrences(
    const std::vector<std::string>& sections, const std::string& field_name, const ast::annot& a);

// The field's value; fails when it was written without one.
std::string value_of(const std::string& section, const ast::annot_field& f);

[[noreturn]] void invalid(const std::string& section, const ast::annot_field& f);

template <typename Parse>
parsed_t<Parse> parse_field(const Parse& parse, const std::string& section,
                            const ast::annot_field& f) {
  auto parsed = parse(value_of(section, f));
  if (!parsed) invalid(section, f);
  return std::move(*parsed);
}

// Advances `counter` as create_id does; kept apart so that overflow can be tested.
std::string next_id(std::int64_t& counter);

}  // namespace detail

// The lookups below fail with a located ormel::Failure on a field written twice under one
// section, a value missing where one is needed, or a value that the parse function refuses.

bool has_section(const std::string& section, const ast::annot& a);

bool has_field(const std::vector<std::string>& sections, const std::string& field_name,
               const ast::annot& a);

// A bare field reads true; a value must be exactly "true" or "false".
bool get_flag(const std::vector<std::string>& sections, const std::string& field_name,
              const ast::annot& a);

template <typename Parse>
std::optional<parsed_t<Parse>> get_opt_field(const Parse& parse,
                                             const std::vector<std::string>& sections,
                                             const std::string& field_name, const ast::annot& a) {
  const auto hit = detail::search(sections, field_name, a);
  if (!hit) return std::nullopt;
  return detail::parse_field(parse, hit->section, *hit->field);
}

template <typename Parse>
parsed_t<Parse> get_field(const Parse& parse, parsed_t<Parse> default_value,
                          const std::vector<std::string>& sections, const std::string& field_name,
                          const ast::annot& a) {
  return get_opt_field(parse, sections, field_name, a).value_or(std::move(default_value));
}

// Every occurrence under the first listed section that has any; repeats are the point here.
template <typename Parse>
std::vector<parsed_t<Parse>> get_fields(const Parse& parse,
                                        const std::vector<std::string>& sections,
                                        const std::string& field_name, const ast::annot& a) {
  const auto [section, occurrences] = detail::first_occurrences(sections, field_name, a);
  std::vector<parsed_t<Parse>> values;
  values.reserve(occurrences.size());
  for (const ast::annot_field* f : occurrences) {
    values.push_back(detail::parse_field(parse, section, *f));
  }
  return values;
}

std::optional<ast::loc> get_loc(const std::vector<std::string>& sections,
                                const std::string& field_name, const ast::annot& a);

// Fails with "Option.value_exn" when the field is absent.
ast::loc get_loc_exn(const std::vector<std::string>& sections, const std::string& field_name,
                     const ast::annot& a);

// Sets the first such field of the first such section in place, or adds it in front.
ast::annot set_field(const ast::loc& l, const std::string& section, const std::string& field_name,
                     std::optional<std::string> value, const ast::annot& a);

// One section per name, in first-occurrence order; on a repeated name the first value wins.
ast::annot merge(const ast::annot& a);

// "0", "1", ... across the whole run; never reset.
std::string create_id();

// The kinds of node that carry an annotation.
enum class annot_target { Module_head, Type_def, Type_expr, Variant, Cell, Field };

// Per section: the field names allowed on each target. Sections named by no entry are free.
using annot_schema =
    std::vector<std::pair<std::string, std::vector<std::pair<annot_target, std::string>>>>;

// Fails with a located Ormel_error at the first field of a governed section that its schema
// entries do not allow where it stands; every entry naming a section must allow the field.
void validate(const annot_schema& schema, const ast::ast_node& node);

}  // namespace ormel::annot

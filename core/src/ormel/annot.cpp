/*
 * Looks up, edits and merges annotations, which are lists of named sections holding named fields.
 * Most lookups pass through detail::search, which tries section names in the caller's order and
 * fails with a located message when the section it settles on holds the field twice. set_field and
 * merge leave their input as it is and return a new annotation. The only state kept between calls
 * is the counter behind create_id.
 */
#include "ormel/annot.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "ormel/failure.h"
#include "ormel/import.h"
#include "ormel/quote.h"

namespace ormel::annot {

namespace {

// Lookups fail with the standard failure, not Ormel_error, but with the same located text.
[[noreturn]] void fail_at(const ast::loc& l, const std::string& message) {
  throw Failure(ast::located(l, message));
}

// Collects matches from every section of that name, since a section may be written more than once.
// The pointers lead into the annotation, so it must outlive them.
std::vector<const ast::annot_field*> fields(const std::string& section,
                                            const std::string& field_name, const ast::annot& a) {
  std::vector<const ast::annot_field*> found;
  for (const auto& s : a) {
    if (s.name != section) continue;
    for (const auto& f : s.fields) {
      if (f.name == field_name) found.push_back(&f);
    }
  }
  return found;
}

// Null when absent. A field found several times is an error placed at its first occurrence, with
// the locations of the others listed in the message.
const ast::annot_field* field(const std::string& section, const std::string& field_name,
                              const ast::annot& a) {
  const auto found = fields(section, field_name, a);
  if (found.empty()) return nullptr;
  if (found.size() == 1) return found.front();
  std::vector<std::string> others;
  for (auto it = found.begin() + 1; it != found.end(); ++it) {
    others.push_back(ast::string_of_loc((*it)->loc));
  }
  fail_at(found.front()->loc, fmt::format("Duplicate annotation {}.{} (also in:\n  {}\n)", section,
                                          field_name, fmt::join(others, ",\n  ")));
}

}  // namespace

namespace detail {

// The first section name with a match wins and later names aren't looked at, so a duplicate there
// goes unreported.
std::optional<found> search(const std::vector<std::string>& sections, const std::string& field_name,
                            const ast::annot& a) {
  for (const auto& section : sections) {
    if (const auto* f = field(section, field_name, a)) return found{section, f};
  }
  return std::nullopt;
}

// Unlike search, accepts a repeated field and returns all its occurrences, but from one section
// name only. With no match, both the name and the list are empty.
std::pair<std::string, std::vector<const ast::annot_field*>> first_occurrences(
    const std::vector<std::string>& sections, const std::string& field_name, const ast::annot& a) {
  for (const auto& section : sections) {
    auto found = fields(section, field_name, a);
    if (!found.empty()) return {section, std::move(found)};
  }
  return {};
}

std::string value_of(const std::string& section, const ast::annot_field& f) {
  if (!f.value) {
    fail_at(f.loc, fmt::format("Missing value for annotation {}.{}", section, f.name));
  }
  return f.value->str();
}

// A field without a value is shown as if its value were the empty string.
void invalid(const std::string& section, const ast::annot_field& f) {
  fail_at(f.loc, fmt::format("Invalid annotation <{} {}={}>", section, f.name,
                             quote(f.value.value_or(""))));
}

// Increments before use, so a counter at -1 yields "0". The sum is done unsigned because signed
// overflow is undefined.
std::string next_id(std::int64_t& counter) {
  // Wraps like a native machine integer instead of overflowing, then refuses for good.
  counter = static_cast<std::int64_t>(static_cast<std::uint64_t>(counter) + 1);
  if (counter < 0) throw Failure("Annot.create_id: counter overflow");
  return std::to_string(counter);
}

}  // namespace detail

bool has_section(const std::string& section, const ast::annot& a) {
  return std::any_of(a.begin(), a.end(), [&](const auto& s) { return s.name == section; });
}

// Goes through search, so a duplicated field throws here instead of counting as present.
bool has_field(const std::vector<std::string>& sections, const std::string& field_name,
               const ast::annot& a) {
  return detail::search(sections, field_name, a).has_value();
}

// An absent field means false, a field without a value means true, and otherwise only the exact
// texts "true" and "false" are accepted.
bool get_flag(const std::vector<std::string>& sections, const std::string& field_name,
              const ast::annot& a) {
  const auto hit = detail::search(sections, field_name, a);
  if (!hit) return false;
  const auto& value = hit->field->value;
  if (!value || *value == "true") return true;
  if (*value == "false") return false;
  fail_at(hit->field->loc,
          fmt::format("Invalid value {} for flag {}.{}", quote(*value), hit->section, field_name));
}

std::optional<ast::loc> get_loc(const std::vector<std::string>& sections,
                                const std::string& field_name, const ast::annot& a) {
  const auto hit = detail::search(sections, field_name, a);
  if (!hit) return std::nullopt;
  return hit->field->loc;
}

ast::loc get_loc_exn(const std::vector<std::string>& sections, const std::string& field_name,
                     const ast::annot& a) {
  return import::option::value_exn(get_loc(sections, field_name, a));
}

// An existing field keeps its place and takes the new location and value; a new field goes first
// in its section, and a new section goes first in the annotation. Only the first section of that
// name is considered.
ast::annot set_field(const ast::loc& l, const std::string& section, const std::string& field_name,
                     std::optional<std::string> value, const ast::annot& a) {
  const auto found =
      std::find_if(a.begin(), a.end(), [&](const auto& x) { return x.name == section; });
  if (found == a.end()) {
    // Built at once: every shared type written without an id comes here.
    std::size_t fields = 1;
    // Sections with 2 and 3 fields make a total of 6 with the new one.
    for (const auto& x : a) fields += x.fields.size();
    ast::annot_writer w(a.size() + 1, fields);
    w.section(section, l, 1);
    w.field({field_name, l, std::move(value)});
    for (const auto& x : a) w.copy(x);
    return ast::annot(w);
  }
  std::vector<ast::annot_section> result = a.to_vector();
  // The same position in the editable copy, as found points into the input.
  const auto s = result.begin() + (found - a.begin());
  std::vector<ast::annot_field> fs = s->fields.to_vector();
  const auto f =
      std::find_if(fs.begin(), fs.end(), [&](const auto& x) { return x.name == field_name; });
  if (f == fs.end()) {
    fs.insert(fs.begin(), ast::annot_field{field_name, l, std::move(value)});
  } else {
    f->loc = l;
    f->value = std::move(value);
  }
  s->fields = std::move(fs);
  return result;
}

// Sections keep the order and location of their first appearance. For example, section a with x
// and y, then b with z, then a with x and w become a with x, y, w and b with z.
ast::annot merge(const ast::annot& a) {
  std::vector<ast::annot_section> result;
  std::vector<std::vector<ast::annot_field>> fields;
  std::unordered_map<std::string_view, std::size_t> index;
  std::unordered_map<std::string_view, std::size_t> count;
  for (const auto& s : a) {
    if (count[s.name]++ == 0) {
      index[s.name] = result.size();
      // The fields are gathered separately and put in place by the last loop.
      result.push_back(ast::annot_section{s.name, s.loc, {}});
      fields.emplace_back();
    }
    auto& fs = fields[index[s.name]];
    fs.insert(fs.end(), s.fields.begin(), s.fields.end());
  }
  // A name seen once keeps its fields as written; a repeated one keeps each field's first.
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (count[result[i].name] >= 2) {
      // A new set for each section, so equal field names in different sections don't displace one
      // another.
      std::unordered_set<std::string> seen;
      std::erase_if(fields[i], [&](const auto& f) { return !seen.insert(f.name.str()).second; });
    }
    result[i].fields = std::move(fields[i]);
  }
  return result;
}

std::string create_id() {
  // Shared by all calls in the process; starting at -1 makes the first id "0".
  static std::int64_t counter = -1;
  return detail::next_id(counter);
}

}  // namespace ormel::annot

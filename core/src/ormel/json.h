// The JSON annotations of a schema: the section "json" read into typed values with their
// defaults, the JSON side of a mapping node, and the annotation schema of "json"/"ocaml_json".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ormel/annot.h"
#include "ormel/ast.h"

namespace ormel::json {

// A list as a JSON array, or a list of (string key, value) pairs as one JSON object.
enum class json_list { Array, Object };

// A float written as a JSON number with an optional precision, or as a JSON integer.
struct Float {
  std::optional<std::int64_t> precision;
  bool operator==(const Float&) const = default;
};
struct Int {
  bool operator==(const Int&) const = default;
};
using json_float = std::variant<Float, Int>;

struct json_adapter {
  // (normalize, restore): target-language source taken from the schema unchecked.
  std::optional<std::pair<std::string, std::string>> ocaml_adapter;
  std::optional<std::string> java_adapter;
  bool operator==(const json_adapter&) const = default;
};

struct json_sum {
  json_adapter json_sum_adapter;
  bool json_open_enum = false;
  bool json_lowercase_tags = false;
  bool operator==(const json_sum&) const = default;
};

struct json_record {
  bool json_keep_nulls = false;
  json_adapter json_record_adapter;
  bool operator==(const json_record&) const = default;
};

struct json_variant {
  std::string json_cons;
};

struct json_field {
  std::string json_fname;
  bool json_unwrapped = false;  // an optional field stored without its option layer
};

// The JSON side of one node of the generators' mapping tree; the generators fill it.
namespace repr {
struct Abstract {};
struct Bool {};
struct Cell {};
struct Def {};
struct External {};
struct Int {};
struct Nullable {};
struct Option {};
struct String {};
struct Tuple {};
struct Unit {};
struct Wrap {};
struct Field {
  json_field field;
  // For an optional field or one with a default, whether null is a JSON value of its member (of
  // the option's element when unwrapped): a null member is then read as that value, never as an
  // absent one.
  bool own_null = false;
};
struct Float {
  json_float repr;
};
struct List {
  json_list repr;
};
struct Record {
  json_record record;
};
struct Sum {
  json_sum sum;
};
struct Variant {
  json_variant variant;
};
}  // namespace repr

using json_repr =
    std::variant<repr::Abstract, repr::Bool, repr::Cell, repr::Def, repr::External, repr::Int,
                 repr::Nullable, repr::Option, repr::String, repr::Tuple, repr::Unit, repr::Wrap,
                 repr::Field, repr::Float, repr::List, repr::Record, repr::Sum, repr::Variant>;

inline const json_adapter empty_adapter{};

// The fields allowed in "json" and "ocaml_json", by kind of node. Inline, so that schemas that
// other modules join from it at start-up are built after it.
inline const annot::annot_schema json_annot_schema = {
    {"json",
     {{annot::annot_target::Type_expr, "adapter.ocaml"},
      {annot::annot_target::Type_expr, "adapter.to_ocaml"},
      {annot::annot_target::Type_expr, "adapter.from_ocaml"},
      {annot::annot_target::Type_expr, "keep_nulls"},
      {annot::annot_target::Type_expr, "open_enum"},
      {annot::annot_target::Type_expr, "precision"},
      {annot::annot_target::Type_expr, "repr"},
      {annot::annot_target::Variant, "name"},
      {annot::annot_target::Field, "name"},
      {annot::annot_target::Field, "tag_field"}}},
    {"ocaml_json",
     {{annot::annot_target::Type_def, "from"},
      {annot::annot_target::Type_def, "module"},
      {annot::annot_target::Type_def, "predef"},
      {annot::annot_target::Type_def, "t"}}},
};

// The parse functions of the lookups: nothing for a text they refuse.
std::optional<json_list> json_list_of_string(const std::string& s);
std::optional<json_float> json_float_of_string(const std::string& s);
std::optional<std::int64_t> json_precision_of_string(const std::string& s);

// Each reader looks at the section "json" of the annotation of the node named in its comment.
// Malformed values fail with the located ormel::Failure of the annotation lookups.

json_list get_json_list(const ast::annot& list_annot);
json_float get_json_float(const ast::annot& float_annot);
// The JSON name of a sum constructor or of a record field, else the default.
std::string get_json_cons(std::string_view default_name, const ast::annot& variant_annot);
std::string get_json_fname(std::string_view default_name, const ast::annot& field_annot);
// Conflicting or half-given adapter fields fail with a located Ormel_error.
json_adapter get_json_adapter(const ast::annot& type_annot);
json_record get_json_record(const ast::annot& record_annot);
json_sum get_json_sum(const ast::annot& sum_annot);

// The JSON name of one field of a record or one variant of a sum, and where that item stands.
struct json_name_at {
  std::string name;
  const ast::loc* loc;
};
// Refuses two items of one record or sum under one JSON name. JSON does not force this: such
// items can often still be told apart (a variant with a payload from one without), but
// ormelgen -j refuses them, and the JSON Schema export applies the same rule so that both
// accept the same schemas. Fails with a located ormel::Failure at the first item whose name an
// earlier one has: "The JSON name "x" is already used by another <what>".
void check_unique_json_names(const std::vector<json_name_at>& names, std::string_view what);

}  // namespace ormel::json

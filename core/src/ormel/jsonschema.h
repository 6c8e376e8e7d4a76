// Export of one root type of a loaded schema as a JSON Schema document (editions 2019-09 and
// 2020-12): other definitions go under "definitions", documentation becomes "description".
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "ormel/annot.h"
#include "ormel/ast.h"
#include "ormel/doc.h"
#include "ormel/json.h"
#include "ormel/jsonschema_value.h"

namespace ormel::jsonschema {

enum class json_schema_version { Draft_2019_09, Draft_2020_12 };

// The sections that the export reads; it validates nothing itself, a caller may load with it.
inline const annot::annot_schema annot_schema = [] {
  annot::annot_schema joined = ormel::json::json_annot_schema;
  joined.insert(joined.end(), doc::doc_annot_schema.begin(), doc::doc_annot_schema.end());
  return joined;
}();

struct print_options {
  json_schema_version version = json_schema_version::Draft_2020_12;
  // When false, objects made from records forbid members other than their fields.
  bool additional_properties = true;
};

// Writes the document of `root_type` and a newline on `out`, or fails before writing anything:
// with a located ast::Ormel_error on a form that it does not support (shared, parameterized,
// a list as an object whose items are no (string * _) pairs, an inherit clause left in) and on
// a JSON name or documentation text that is not UTF-8, with ormel::Failure on a malformed
// annotation or documentation text, on two fields of a record or two variants of a sum under
// one JSON name (located at the later one, in the words of ormelgen -j), on a source name that
// is not UTF-8 and on a missing or repeated root type. The module must have its inheritance
// spliced in and, when it has parameterized definitions, be monomorphised without keeping them.
void print(const print_options& options, const std::string& src_name, const std::string& root_type,
           std::ostream& out, const ast::full_module& m);

// The intermediate form of one type, between the schema tree and the JSON document.
struct json_schema_type;
using json_schema_ptr = std::shared_ptr<const json_schema_type>;

// Either empty or the single member "description".
using description = std::vector<json_member>;

struct Null {};
struct Boolean {};
struct Integer {};
struct Number {};
struct String {};
struct Any {};
struct Ref {
  std::string target;  // "#/definitions/<name>", or "#" for the root
};
struct Array {
  json_schema_ptr items;
};
struct Tuple {
  std::vector<json_schema_type> items;
};
struct property {
  std::string json_name;
  json_schema_ptr type;
  jsonschema::description description;
};
struct Object {
  std::vector<property> properties;
  std::vector<std::string> required;
  bool additional_properties = true;
};
// A list of (string key, value) pairs written as one object.
struct Map {
  json_schema_ptr values;
};
struct Union {
  std::vector<json_schema_type> alternatives;
};
struct Nullable {
  json_schema_ptr inner;
};
struct Const {
  json_value value;
  jsonschema::description description;
};

struct json_schema_type : std::variant<Null, Boolean, Integer, Number, String, Any, Ref, Array,
                                       Tuple, Object, Map, Union, Nullable, Const> {
  using variant::variant;
};

struct json_schema_def {
  std::string name;
  std::optional<std::string> description;
  json_schema_type type;
};

struct translated_module {
  json_schema_def root;  // described by the source name, the module and its own documentation
  std::vector<json_schema_def> others;
};

// Every definition in source order, then the root picked out; fails on the first bad definition,
// then with a bare ormel::Failure when the root is missing or defined more than once.
translated_module trans_full_module(bool additional_properties, const std::string& src_name,
                                    const std::string& root_type, const ast::full_module& m);

json_value to_json(json_schema_version version, const translated_module& t);

}  // namespace ormel::jsonschema

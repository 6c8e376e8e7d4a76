// The JSON document of the JSON Schema export: an ordered value whose objects keep every member
// in the order built (repeated names included), written with yojson's pretty-printing layout.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ormel::jsonschema {

struct json_value;
using json_member = std::pair<std::string, json_value>;

struct json_array {
  std::vector<json_value> items;
};
struct json_object {
  std::vector<json_member> members;
};

// Strings are bytes and are written as they are, valid UTF-8 or not.
struct json_value : std::variant<bool, std::int64_t, std::string, json_array, json_object> {
  using std::variant<bool, std::int64_t, std::string, json_array, json_object>::variant;
};

// The layout of yojson's pretty printer (through easy-format, margin 78), without a final newline.
std::string pretty_to_string(const json_value& value);

}  // namespace ormel::jsonschema

#include "ormel/jsonschema_value.h"

#include <fmt/format.h>

#include "easy_format/easy_format.h"
#include "ormel/ast.h"

namespace ormel::jsonschema {

namespace {

using ast::overloaded;

// A JSON string literal: the short escapes, \u00XX for other control bytes and DEL, and every
// other byte copied unchanged.
std::string string_literal(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
          out += fmt::format("\\u{:04x}", byte);
        } else {
          out += c;
        }
      }
    }
  }
  return out + "\"";
}

easy_format::node_ptr format(const json_value& value);

easy_format::node_ptr format_member(const json_member& member) {
  return easy_format::label(easy_format::atom(string_literal(member.first) + ":"), {},
                            format(member.second));
}

easy_format::node_ptr format(const json_value& value) {
  using easy_format::node_ptr;
  return std::visit(
      overloaded{[](bool b) { return easy_format::atom(b ? "true" : "false"); },
                 [](std::int64_t i) { return easy_format::atom(std::to_string(i)); },
                 [](const std::string& s) { return easy_format::atom(string_literal(s)); },
                 [](const json_array& a) {
                   if (a.items.empty()) return easy_format::atom("[]");
                   std::vector<node_ptr> children;
                   for (const auto& item : a.items) children.push_back(format(item));
                   return easy_format::list("[", ",", "]", {}, std::move(children));
                 },
                 [](const json_object& o) {
                   if (o.members.empty()) return easy_format::atom("{}");
                   std::vector<node_ptr> children;
                   for (const auto& member : o.members) children.push_back(format_member(member));
                   return easy_format::list("{", ",", "}", {}, std::move(children));
                 }},
      static_cast<const json_value::variant&>(value));
}

}  // namespace

std::string pretty_to_string(const json_value& value) {
  return easy_format::pretty::to_string(*format(value));
}

}  // namespace ormel::jsonschema

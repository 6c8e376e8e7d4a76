/*
 * Turns a JSON value into text in two passes: a recursive walk builds an easy_format tree of
 * atoms, lists and labels, then the library lays that tree out as a string. Arrays and objects
 * recurse through the same entry point, so the call depth follows the nesting of the value.
 */
#include "ormel/jsonschema_value.h"

#include "easy_format/easy_format.h"
#include "ormel/ast.h"
#include "ormel/quote.h"

namespace ormel::jsonschema {

namespace {

using ast::overloaded;

// Declared ahead because format_member and format call each other.
easy_format::node_ptr format(const json_value& value);

easy_format::node_ptr format_member(const json_member& member) {
  // The colon is part of the name's atom, so no line break can separate them: the name type gives
  // the one atom "type": with its value as the label's body.
  return easy_format::label(easy_format::atom(json_string_literal(member.first) + ":"), {},
                            format(member.second));
}

easy_format::node_ptr format(const json_value& value) {
  using easy_format::node_ptr;
  return std::visit(
      overloaded{[](bool b) { return easy_format::atom(b ? "true" : "false"); },
                 [](std::int64_t i) { return easy_format::atom(std::to_string(i)); },
                 [](const std::string& s) { return easy_format::atom(json_string_literal(s)); },
                 [](const json_array& a) {
                   // Returning here means the list below has at least one child.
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
  // The temporary tree lives until the end of this full expression, so the reference stays valid
  // while the text is made.
  return easy_format::pretty::to_string(*format(value));
}

}  // namespace ormel::jsonschema

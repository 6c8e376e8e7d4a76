// Names of types, functions and members, and the escaping of string literals.
#include <fmt/format.h>

#include "ormel/json.h"
#include "ormel/quote.h"
#include "ormel/utf8.h"
#include "ormelts/codegen.h"

namespace ormelts::codegen {

ormel::unique_name::t make_translator() {
  // "x" is reserved because every generated function names its argument x.
  static const std::vector<std::string> reserved = {
      "x",           "break",      "case",    "catch",      "class",     "const",  "continue",
      "debugger",    "default",    "delete",  "do",         "else",      "enum",   "export",
      "extends",     "false",      "finally", "for",        "function",  "if",     "import",
      "in",          "instanceof", "new",     "null",       "return",    "super",  "switch",
      "this",        "throw",      "true",    "try",        "typeof",    "var",    "void",
      "while",       "with",       "as",      "implements", "interface", "let",    "package",
      "private",     "protected",  "public",  "static",     "yield",     "any",    "boolean",
      "constructor", "declare",    "get",     "module",     "require",   "number", "set",
      "string",      "symbol",     "type",    "from",       "of",        "async",  "await",
      "namespace"};
  // The support library's functions all start with "_ormel_".
  return ormel::unique_name::init(reserved, {"ormel_", "_ormel_"}, "x_");
}

env init_env(ormel::unique_name::t& translator) {
  return env{[&translator](const std::string& name) { return trans(translator, name); }};
}

void camel_case::operator()(std::string& out) const {
  bool capitalize = true;
  for (const char c : name) {
    if (c == '_') {
      capitalize = true;
      continue;
    }
    const bool lower = c >= 'a' && c <= 'z';
    out.push_back(lower && capitalize ? static_cast<char>(c - 'a' + 'A') : c);
    capitalize = false;
  }
}

std::string to_camel_case(std::string_view name) { return concat(camel_case{name}); }

std::string trans(ormel::unique_name::t& translator, const std::string& name) {
  return ormel::unique_name::translate(translator, name);
}

std::string type_name(const env& e, const std::string& name) {
  return e.translate_variable(to_camel_case(name));
}

std::string reader_name(const env&, const std::string& name) {
  return concat("read", camel_case{name});
}

std::string writer_name(const env&, const std::string& name) {
  return concat("write", camel_case{name});
}

namespace {

// A character of a literal and how it is written there: an empty escape when it stands as
// itself.
struct literal_char {
  std::string escape;
  std::size_t size;  // in bytes
};

std::string hex_escape(unsigned char code) { return fmt::format("\\x{:02x}", code); }

// The character at the start of `text` in a literal between quotes `q`. Line terminators (LF,
// CR, U+2028, U+2029) would end the literal's line, or a comment holding it, and break the
// module; other control characters are made visible; a byte that begins no UTF-8 character is
// escaped, so that the module stays UTF-8. A tab stands as itself.
literal_char literal_char_at(quote q, std::string_view text) {
  const auto byte = static_cast<unsigned char>(text[0]);
  switch (byte) {
    case '\\':
      return {"\\\\", 1};
    case '\n':
      return {"\\n", 1};
    case '\r':
      return {"\\r", 1};
    case '\t':
      return {"", 1};
    case '\'':
      return {q == quote::Single ? "\\'" : "", 1};
    case '"':
      return {q == quote::Double ? "\\\"" : "", 1};
    default:
      break;
  }
  if (byte < 0x20 || byte == 0x7f) return {hex_escape(byte), 1};
  if (byte < 0x80) return {"", 1};
  const auto size = ormel::utf8::sequence(text);
  if (size == 0) return {hex_escape(byte), 1};
  const auto second = static_cast<unsigned char>(text[1]);
  if (byte == 0xc2 && second < 0xa0) return {hex_escape(second), 2};  // U+0080 to U+009F
  if (byte == 0xe2 && second == 0x80 && (text[2] == '\xa8' || text[2] == '\xa9'))
    return {text[2] == '\xa8' ? "\\u2028" : "\\u2029", 3};
  return {"", size};
}

// Runs of characters that stand as themselves are copied whole.
void append_escaped(std::string& out, quote q, std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = literal_char_at(q, text.substr(i));
    if (!c.escape.empty()) {
      out.append(text.substr(run, i - run)).append(c.escape);
      run = i + c.size;
    }
    i += c.size;
  }
  out.append(text.substr(run));
}

}  // namespace

std::string escape_string_content(quote q, std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, q, text);
  return out;
}

std::string single_esc(std::string_view text) { return escape_string_content(quote::Single, text); }
std::string double_esc(std::string_view text) { return escape_string_content(quote::Double, text); }

void single_escaped::operator()(std::string& out) const {
  append_escaped(out, quote::Single, text);
}

std::string string_of_case_name(std::string_view name) {
  return concat("'", single_escaped{name}, "'");
}

bool is_ts_identifier(std::string_view name) {
  const auto letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
  };
  if (name.empty() || !letter(name[0])) return false;
  for (const char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

namespace {

// tsc reads a module as UTF-8: other bytes in a literal become U+FFFD, so two such names
// would be one and the value would be written and read under a name that is not its own.
void refuse_non_utf8_json_name(const ast::loc& l, std::string_view json) {
  if (!ormel::utf8::is_valid(json))
    ast::error_at(l, concat("JSON name ", ormel::quote(json),
                            " is not UTF-8 text, which ormelts needs: TypeScript strings are "
                            "Unicode text"));
}

}  // namespace

std::string member_name(ormel::unique_name::t& translator, const ast::Field& f) {
  auto member = trans(translator, std::string(f.name));
  if (!is_ts_identifier(member))
    ast::error_at(f.loc, "field name " + f.name + " is not a TypeScript identifier");
  return member;
}

std::string json_member_name(const ast::Field& f) {
  auto json = ormel::json::get_json_fname(f.name, f.annot);
  refuse_non_utf8_json_name(f.loc, json);
  return json;
}

std::string json_case_name(const ast::Variant& c) {
  auto json = ormel::json::get_json_cons(c.name, c.annot);
  refuse_non_utf8_json_name(c.loc, json);
  return json;
}

void not_implemented(const ast::loc& l, const std::string& what) {
  ast::error_at(l, "not implemented in ormelts: " + what);
}

}  // namespace ormelts::codegen

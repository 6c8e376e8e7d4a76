// Text as literals of the languages that ormel writes: OCaml string (%S) and character (%C)
// literals, which OCaml and the schema lexer read back as the same bytes, and JSON strings.
#pragma once

#include <string>
#include <string_view>

namespace ormel {

// "a\"b\\\n\255": quotes, backslash escapes for the quote, the backslash, newline, tab,
// carriage return and backspace, three decimal digits for every other byte outside 32-126.
std::string quote(std::string_view text);

// The character literal of one byte, escaped as `quote` escapes it except that the single
// quote is escaped and the double quote is not: '\'', '\\', '"', '\000', '\195'.
std::string quote_char(char c);

// A JSON string literal byte for byte as yojson writes it: the short escapes, \u00XX for other
// control bytes and DEL, every other byte (UTF-8 or not) copied unchanged.
std::string json_string_literal(std::string_view text);

}  // namespace ormel

#include "ormel/quote.h"

#include <fmt/format.h>

namespace ormel {

namespace {

// OCaml's escapes inside a literal delimited by `delimiter`, which is the one quote escaped.
void append_escaped(std::string& out, char c, char delimiter) {
  const auto byte = static_cast<unsigned char>(c);
  switch (byte) {
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\b':
      out += "\\b";
      return;
    default:
      if (c == delimiter) {
        out += '\\';
        out += c;
      } else if (byte < 32 || byte > 126) {
        // The decimal escape, three digits: written by hand, as it is asked for every byte of
        // Biniou's hashtags.
        const char escape[] = {'\\', static_cast<char>('0' + byte / 100),
                               static_cast<char>('0' + byte / 10 % 10),
                               static_cast<char>('0' + byte % 10)};
        out.append(escape, sizeof escape);
      } else {
        out += c;
      }
  }
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) append_escaped(out, c, '"');
  out += '"';
  return out;
}

std::string quote_char(char c) {
  std::string out = "'";
  append_escaped(out, c, '\'');
  out += '\'';
  return out;
}

std::string json_string_literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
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

}  // namespace ormel

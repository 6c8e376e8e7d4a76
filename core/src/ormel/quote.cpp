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

// Hands each run of bytes that `plain` keeps as they are to `run`, whole, and every other
// byte to `escape`: most texts quoted are names, one run.
template <class Plain, class Run, class Escape>
void for_each_run(std::string_view text, const Plain& plain, const Run& run, const Escape& escape) {
  while (!text.empty()) {
    std::size_t n = 0;
    while (n < text.size() && plain(static_cast<unsigned char>(text[n]))) ++n;
    if (n > 0) run(text.substr(0, n));
    if (n < text.size()) escape(text[n++]);
    text.remove_prefix(n);
  }
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for_each_run(
      text,
      [](unsigned char byte) { return byte >= 32 && byte <= 126 && byte != '\\' && byte != '"'; },
      [&](std::string_view run) { out += run; }, [&](char c) { append_escaped(out, c, '"'); });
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
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for_each_run(
      text,
      [](unsigned char byte) {
        return byte >= 0x20 && byte != 0x7f && byte != '"' && byte != '\\';
      },
      [&](std::string_view run) { out += run; },
      [&](char c) {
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
          default:
            out += fmt::format("\\u{:04x}", static_cast<unsigned char>(c));
        }
      });
  out += '"';
  return out;
}

}  // namespace ormel

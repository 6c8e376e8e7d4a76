/*
 * Turns the validation annotations in the ocaml section into the text of an OCaml validator. A
 * full function is passed through as written, while a bare predicate is wrapped in a function of
 * the path and the value, which gives None on success and otherwise an error that quotes the
 * predicate.
 */
#include "ormelgen_emit/validate.h"

#include <fmt/format.h>

#include "ormel/annot.h"

namespace ormelgen_emit::validate {

namespace {

// The contents of an OCaml string literal for the predicate, so it can be quoted in a message.
std::string string_literal_body(const std::string& s) {
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\b':
        out += "\\b";
        break;
      default:
        if (c < 32 || c > 126) {
          // OCaml reads these escapes as exactly three decimal digits, hence the zero padding:
          // byte 7 becomes \007 and byte 195 becomes \195.
          out += fmt::format("\\{:03d}", c);
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::optional<std::string> text_of(const std::string& s) { return s; }

}  // namespace

std::optional<std::string> get_validator(const ormel::ast::annot& a) {
  // A full validator wins when both fields are given; the predicate is then not read.
  if (auto v = ormel::annot::get_opt_field(text_of, {"ocaml"}, "validator", a)) return v;
  if (auto p = ormel::annot::get_opt_field(text_of, {"ocaml"}, "valid", a))
    return make_full_validator(*p);
  return std::nullopt;
}

std::string make_full_validator(const std::string& p) {
  return fmt::format(
      "fun path x ->\n"
      "    let msg = \"Failed check by {}\" in\n"
      "    if ({}) x then\n"
      "      None\n"
      "    else\n"
      "      Some (Ormelgen_runtime.Util.Validation.error ~msg path)",
      string_literal_body(p), p);
}

}  // namespace ormelgen_emit::validate

#include "ormelgen_emit/validate/validate.h"

#include <fmt/format.h>

#include <vector>

#include "ormel/annot.h"
#include "ormel/quote.h"

namespace ormelgen_emit::validate {

std::optional<std::string> get_validator(const ormel::ast::annot& a) {
  // Asked of every node of every definition, nearly all without annotations.
  if (a.empty()) return std::nullopt;
  static const std::vector<std::string> sections{"ocaml"};
  if (auto v = ormel::annot::get_opt_field(ormel::annot::any_text, sections, "validator", a))
    return v;
  if (auto p = ormel::annot::get_opt_field(ormel::annot::any_text, sections, "valid", a))
    return make_full_validator(*p);
  return std::nullopt;
}

// The message quotes the predicate's text as an OCaml string literal.
std::string make_full_validator(const std::string& p) {
  return fmt::format(
      "fun path x ->\n"
      "    let msg = {} in\n"
      "    if ({}) x then\n"
      "      None\n"
      "    else\n"
      "      Some (Ormelgen_runtime.Util.Validation.error ~msg path)",
      ormel::quote("Failed check by " + p), p);
}

}  // namespace ormelgen_emit::validate

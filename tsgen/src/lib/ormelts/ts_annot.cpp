#include "ormelts/ts_annot.h"

#include "ormel/annot.h"

namespace ormelts::ts_annot {

// Most nodes carry no annotation: the lookups below first build their list of sections.
std::optional<std::string> get_ts_default(const ormel::ast::annot& a) {
  if (a.empty()) return std::nullopt;
  return ormel::annot::get_opt_field(ormel::annot::any_text, {"ts"}, "default", a);
}

ts_assoc_repr get_ts_assoc_repr(const ormel::ast::annot& a) {
  if (a.empty()) return ts_assoc_repr::Array;
  const auto parse = [](const std::string& s) -> std::optional<ts_assoc_repr> {
    if (s == "array") return ts_assoc_repr::Array;
    if (s == "map") return ts_assoc_repr::Map;
    return std::nullopt;
  };
  return ormel::annot::get_field(parse, ts_assoc_repr::Array, {"ts"}, "repr", a);
}

}  // namespace ormelts::ts_annot

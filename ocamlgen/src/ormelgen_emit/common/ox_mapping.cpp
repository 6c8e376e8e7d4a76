/*
 * Settles what a field's kind and annotations mean for its OCaml default and its unwrapping, and
 * reports a default that the kind does not allow.
 */
#include "ormelgen_emit/common/ox_mapping.h"

#include "ormelgen_emit/common/error.h"

namespace ormelgen_emit::ox_mapping {

std::pair<std::optional<std::string>, bool> analyze_field(ocaml::target t, const ormel::ast::loc& l,
                                                          ormel::ast::field_kind kind,
                                                          const ormel::ast::annot& a) {
  auto given = ocaml::get_ocaml_default(t, a);
  switch (kind) {
    case ormel::ast::field_kind::Required:
      if (given) error::error(l, "Superfluous default OCaml value");
      return {std::nullopt, false};
    case ormel::ast::field_kind::Optional:
      if (given) error::error(l, "Superfluous default OCaml value");
      return {"None", true};
    // A missing default is no error yet: it is passed on empty, and `default_value` later tries an
    // implicit one.
    case ormel::ast::field_kind::With_default:
      return {std::move(given), false};
  }
  return {std::nullopt, false};
}

}  // namespace ormelgen_emit::ox_mapping

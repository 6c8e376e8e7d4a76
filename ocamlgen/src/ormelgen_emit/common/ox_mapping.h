// What the mappings of the OCaml targets share: what each kind of part holds of the OCaml
// representation, and the field analysis (a field's OCaml default, whether it is unwrapped).
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "ormel/ast.h"
#include "ormelgen_emit/common/mapping.h"
#include "ormelgen_emit/typedefs/ocaml.h"

namespace ormelgen_emit::ox_mapping {

// What each kind of part (field, cell, variant, definition) holds of the OCaml representation.
using ocaml_parts =
    mapping::parts<ocaml::repr::Field, ocaml::repr::Cell, ocaml::repr::Variant, ocaml::repr::Def>;

// (default, unwrapped); a "default" on a required or optional field is an error.
std::pair<std::optional<std::string>, bool> analyze_field(ocaml::target t, const ormel::ast::loc& l,
                                                          ormel::ast::field_kind kind,
                                                          const ormel::ast::annot& a);

}  // namespace ormelgen_emit::ox_mapping

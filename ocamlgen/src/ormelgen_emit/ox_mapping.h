// The field analysis that the mappings of the OCaml targets share: a record field's OCaml default
// text and whether its value is stored without its option layer.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "ormel/ast.h"
#include "ormelgen_emit/ocaml.h"

namespace ormelgen_emit::ox_mapping {

// (default, unwrapped); a "default" on a required or optional field is an error.
std::pair<std::optional<std::string>, bool> analyze_field(ocaml::target t, const ormel::ast::loc& l,
                                                          ormel::ast::field_kind kind,
                                                          const ormel::ast::annot& a);

}  // namespace ormelgen_emit::ox_mapping

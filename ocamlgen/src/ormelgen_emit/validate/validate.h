// The validator annotations <ocaml validator="..."> and <ocaml valid="...">, and the text of
// a validator function made from a predicate.
#pragma once

#include <optional>
#include <string>

#include "ormel/ast.h"

namespace ormelgen_emit::validate {

// "validator" as written, else "valid" made into a validator, from the section "ocaml" only.
std::optional<std::string> get_validator(const ormel::ast::annot& a);
std::string make_full_validator(const std::string& predicate);

}  // namespace ormelgen_emit::validate

// Inheritance of fields and variants: every inherit clause is replaced by the fields or
// variants of the type it names, with that type's parameters replaced by the clause's arguments.
#pragma once

#include "ormel/ast.h"

namespace ormel::inherit {

// Expands the clauses of records (`inherit_fields`) and of sums (`inherit_variants`); where a
// name then occurs twice in one record or sum, its last occurrence stays. Clauses of a kind
// whose flag is off stay in the tree, yet are still followed and may fail. The body must have
// passed the semantic checks. Failures are ormel::Failure with a bare message, except a tree
// made deeper than the parser's limit: the parser's located message.
ast::module_body expand_module_body(const ast::module_body& body, bool inherit_fields = true,
                                    bool inherit_variants = true);

}  // namespace ormel::inherit

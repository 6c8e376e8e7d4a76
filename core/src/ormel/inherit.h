// Inheritance of fields and variants: every inherit clause is replaced by the fields or
// variants of the type it names, with that type's parameters replaced by the clause's arguments.
#pragma once

#include <vector>

#include "ormel/ast.h"

namespace ormel::inherit {

// Expands the clauses of records (`inherit_fields`) and of sums (`inherit_variants`); where a
// name then occurs twice in one record or sum, its last occurrence stays. Clauses of a kind
// whose flag is off stay in the tree, yet are still followed and may fail. The body must have
// passed the semantic checks. Failures are ormel::Failure with a bare message, except a tree
// made deeper than the parser's limit: the parser's located message. A caller that has no more
// use for the body as written moves it in: the items whose trees stay are not copied. Given
// `inherits` (for each definition, whether its tree holds an inherit clause, as the checks
// return it), only those trees are walked for their clauses.
ast::module_body expand_module_body(ast::module_body body, bool inherit_fields = true,
                                    bool inherit_variants = true,
                                    const std::vector<bool>* inherits = nullptr);

}  // namespace ormel::inherit

// Nullables that JSON cannot serve: a nullable writes its absent value as null, so an element
// that is null itself (`unit nullable`: Some () and None) would be read back as absent.
#pragma once

#include <functional>

#include "ormel/ast.h"

namespace ormel::json_null {

// Throws a located ast::Ormel_error at the first nullable, definitions in source order and
// each tree in the order written, whose element can be null in JSON: unit, abstract or a
// nullable, behind names, wraps and the arguments of parameterized types. Where the element
// is a parameter (`type 'a n = 'a nullable`), the error stands at the application that gives
// it such an argument (`unit n`), which is what the schema has to change. The body must have
// passed the loader's checks. A definition that is the name abstract and for which
// `is_outside` holds stands for a type defined outside the schema, whose JSON the schema does
// not tell: it is taken as never null. Without `is_outside`, such a definition is any JSON.
void refuse_ambiguous_nullables(
    const ast::module_body& body,
    const std::function<bool(const ast::type_def&)>& is_outside = nullptr);

}  // namespace ormel::json_null

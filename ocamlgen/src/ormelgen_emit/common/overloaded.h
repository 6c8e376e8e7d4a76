// The visitor helper for std::visit over the generator's tagged unions (one lambda per
// alternative), the core library's own, named in the generator's namespace.
#pragma once

#include "ormel/ast.h"

namespace ormelgen_emit {

using ormel::ast::overloaded;

}  // namespace ormelgen_emit

// The "ts" annotations that shape the TypeScript output: the default value of a record field
// and the TypeScript representation of a list of pairs.
#pragma once

#include <optional>
#include <string>

#include "ormel/ast.h"

namespace ormelts::ts_annot {

enum class ts_assoc_repr { Array, Map };

// The text of <ts default="...">, unchanged; none when absent.
std::optional<std::string> get_ts_default(const ormel::ast::annot& a);
// <ts repr="array"> (the default) or <ts repr="map">; any other value fails.
ts_assoc_repr get_ts_assoc_repr(const ormel::ast::annot& a);

}  // namespace ormelts::ts_annot

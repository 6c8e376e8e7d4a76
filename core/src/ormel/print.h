// The schema printer: a schema tree back to schema syntax, as a layout document whose line
// breaks the layout engine chooses (margin 78). Locations are never printed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "easy_format/easy_format.h"
#include "ormel/ast.h"

namespace ormel::print {

// Lays out one annotation section; it takes the section's place wherever one is printed.
using annot_printer = std::function<easy_format::node_ptr(const ast::annot_section&)>;

// `<s>` for a section without fields, else `<s f1 f2="v">`.
easy_format::node_ptr default_annot(const ast::annot_section& section);

// The whole module: every head section and every definition on a line of its own, the text
// starting and ending with a newline (the empty module is the empty text). Only `printer` throws.
easy_format::node_ptr format(const ast::full_module& m,
                             const annot_printer& printer = default_annot);

// The text printed for a type name, where it may differ from the name.
using name_printer = std::function<const std::string&(const std::string&)>;

// The application of `name` to `args` with annotation `a`, e.g. "(int, string) t", every type
// name that `args` refer to printed as `names` gives it (as it is, without); `name` itself is
// always printed as it is.
// Generated type names are made from this text, so it must not change.
std::string string_of_type_name(const std::string& name, const std::vector<ast::type_ptr>& args,
                                const ast::annot& a, const name_printer& names = nullptr);

std::string string_of_type_expr(const ast::type_expr& e);

}  // namespace ormel::print

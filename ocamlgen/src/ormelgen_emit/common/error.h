// Located generation errors: the schema location text, then the message, for one, two or
// three places, raised as the failure that the driver reports with status 1.
#pragma once

#include <string>

#include "ormel/ast.h"

namespace ormelgen_emit::error {

[[noreturn]] void error(const ormel::ast::loc& l, const std::string& msg);
[[noreturn]] void error2(const ormel::ast::loc& l1, const std::string& msg1,
                         const ormel::ast::loc& l2, const std::string& msg2);
[[noreturn]] void error3(const ormel::ast::loc& l1, const std::string& msg1,
                         const ormel::ast::loc& l2, const std::string& msg2,
                         const ormel::ast::loc& l3, const std::string& msg3);

}  // namespace ormelgen_emit::error

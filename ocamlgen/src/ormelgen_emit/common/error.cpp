/*
 * Joins each message to its schema location and throws a single ormel::Failure, so that several
 * places reach the catcher as one text.
 */
#include "ormelgen_emit/common/error.h"

#include "ormel/failure.h"

namespace ormelgen_emit::error {

using ormel::ast::located;

void error(const ormel::ast::loc& l, const std::string& msg) {
  throw ormel::Failure(located(l, msg));
}

void error2(const ormel::ast::loc& l1, const std::string& msg1, const ormel::ast::loc& l2,
            const std::string& msg2) {
  // The places keep the order of the arguments, with a newline between them and none after the
  // last.
  throw ormel::Failure(located(l1, msg1) + "\n" + located(l2, msg2));
}

void error3(const ormel::ast::loc& l1, const std::string& msg1, const ormel::ast::loc& l2,
            const std::string& msg2, const ormel::ast::loc& l3, const std::string& msg3) {
  throw ormel::Failure(located(l1, msg1) + "\n" + located(l2, msg2) + "\n" + located(l3, msg3));
}

}  // namespace ormelgen_emit::error

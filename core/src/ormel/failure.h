// The standard failure, one of the three kinds of failure that the library's entry points throw;
// each header says which of them its functions throw.
#pragma once

#include <stdexcept>

namespace ormel {

// The library's failures are exceptions of three kinds, none derived from another (all three
// derive from std::runtime_error, whose what() is the finished message):
// - ast::Ormel_error (ormel/ast.h): an error in a schema, located: lexical and syntax errors,
//   the semantic checks, the limits of the expansion, a misplaced annotation, a form that the
//   JSON Schema export does not support;
// - ormel::Failure, this one: a malformed annotation value or documentation text (located), an
//   inheritance error (a bare message), a missing or repeated root type of the export;
// - std::system_error: a file or stream that cannot be read or written.
// So `catch (const ormel::Failure&)` alone misses most schema errors. Beyond these,
// std::invalid_argument reports a misuse of the name translator and std::logic_error a broken
// invariant of the library itself.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ormel

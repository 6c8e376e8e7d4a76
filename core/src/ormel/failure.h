// The standard failure, one of the three kinds of failure that the library's entry points throw;
// each header says which of them its functions throw.
#pragma once

#include <stdexcept>

namespace ormel {

// The library's failures are exceptions of three kinds, none derived from another (all three
// derive from std::runtime_error, whose what() is the finished message):
// - ast::Ormel_error (ormel/ast.h): an error in a schema, located: lexical and syntax errors,
//   the semantic checks, the limits of the expansion, a misplaced annotation, a form that the
//   JSON Schema export does not support, a JSON name or documentation text that it cannot write
//   because it is not UTF-8;
// - ormel::Failure, this one: a malformed annotation value or documentation text (located), two
//   fields of a record or two variants of a sum under one JSON name (located, as
//   ormel::json::check_unique_json_names throws it for ormelgen -j and the export), an
//   inheritance error (a bare message), a missing or repeated root type of the export and a
//   source name of the export that is not UTF-8 (bare messages);
// - std::system_error: a file or stream that cannot be read or written.
// So `catch (const ormel::Failure&)` alone misses most schema errors. Beyond these,
// std::invalid_argument reports a misuse of the name translator and std::logic_error a broken
// invariant of the library itself.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ormel

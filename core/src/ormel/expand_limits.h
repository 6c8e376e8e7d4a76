// Limits of the monomorphising expansion, set before it runs: the definitions whose expansion
// would never end, and how much a body's expansion (or its inheritance) may make.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "ormel/ast.h"

namespace ormel::expand {

// The application through which a definition takes part in a cycle of applications that
// passes one of its parameters on inside a larger argument ('a list t in the definition of
// 'a t): each round makes a new, larger application, so its expansion never ends.
struct growing_application {
  std::string def;      // the definition that holds the application
  std::string applied;  // the type it applies
  ast::loc loc;         // the application
};

// Every definition of the body on such a cycle, with the application that makes it grow
// (the first in source order of its cycle).
std::unordered_map<std::string, growing_application> growing_definitions(
    const ast::module_body& body);

// Refuses the definition, located at the application that makes it grow.
[[noreturn]] void refuse_growing(const growing_application& at);

// How many type expressions expanding the body may make, in proportion to its size:
// `work_per_node` for each type expression written in the body, and `work_floor` more. Real
// schemas make about two per node written; the limit stops a schema whose expansion
// multiplies at every level (a chain of parameterized aliases that each apply the previous
// one twice) long before it exhausts time or memory.
inline constexpr std::size_t work_per_node = 100;
inline constexpr std::size_t work_floor = 10000;
// The type expressions of a tree.
std::size_t tree_size(const ast::type_expr& root);

// Counts the type expressions that a pass makes against that limit. The limit is first
// estimated from the number of definitions, each at least one type expression, and counted
// exactly only when the work passes the estimate.
class work_budget {
 public:
  explicit work_budget(std::size_t definitions)
      : limit_(work_floor + work_per_node * definitions) {}

  // Counts one more; false once the work passes the exact limit, for which `written` gives the
  // number of type expressions of the schema.
  template <typename Written>
  bool spend(const Written& written) {
    if (++work_ <= limit_) return true;
    if (exact_) return false;
    exact_ = true;
    limit_ = work_floor + work_per_node * written();
    return work_ <= limit_;
  }

  std::size_t work() const { return work_; }
  std::size_t limit() const { return limit_; }

 private:
  std::size_t work_ = 0, limit_;
  bool exact_ = false;
};

// Refuses what the work of expanding `what` (a phrase: "this type") passed the limit on, at
// `l`.
[[noreturn]] void refuse_work(const ast::loc& l, const std::string& what, std::size_t limit);

}  // namespace ormel::expand

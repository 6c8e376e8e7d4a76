// Names inside the monomorphising expansion: letters for type variables and the normalised
// arguments of an application.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ormel/ast.h"
#include "ormel/expand.h"

namespace ormel::expand {

// 0 is "a", 25 "z", 26 "a1", 27 "b1", 52 "a2".
std::string var_of_int(int i);
ast::type_param vars_of_int(int n);

// The arguments of an application with their type variables renamed to letters in order of
// first occurrence (left to right, depth first), and each distinct variable with its letter.
struct normalised {
  std::vector<ast::type_ptr> args;
  std::vector<std::pair<std::string, std::string>> vars;
};
normalised normalise(const std::vector<ast::type_ptr>& args);

}  // namespace ormel::expand

// What the parser's fuzz targets share: bytes parsed as a whole schema file, and a tree printed
// back in schema syntax.
#pragma once

#include <string>

#include "easy_format/easy_format.h"
#include "ormel/ast.h"
#include "ormel/lexer.h"
#include "ormel/parser.h"
#include "ormel/print.h"

namespace fuzz {

inline ormel::ast::full_module parse(std::string text) {
  ormel::lexer::lexbuf lb(std::move(text));
  ormel::lexer::init_fname(lb, "fuzz.ormel", 1);
  return ormel::parser::full_module(ormel::lexer::token, lb);
}

inline std::string print(const ormel::ast::full_module& m) {
  return easy_format::pretty::to_string(*ormel::print::format(m));
}

}  // namespace fuzz

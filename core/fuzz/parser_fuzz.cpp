// libFuzzer target over the lexer, the parser and the printer: every byte sequence must give a
// tree or one schema error (or the failure of a duplicate share id), never a crash, hang or
// leak; and a tree, once printed, must parse again and print as the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "easy_format/easy_format.h"
#include "ormel/ast.h"
#include "ormel/failure.h"
#include "ormel/lexer.h"
#include "ormel/parser.h"
#include "ormel/print.h"

namespace {

ormel::ast::full_module parse(std::string text) {
  ormel::lexer::lexbuf lb(std::move(text));
  ormel::lexer::init_fname(lb, "fuzz.ormel", 1);
  return ormel::parser::full_module(ormel::lexer::token, lb);
}

std::string print(const ormel::ast::full_module& m) {
  return easy_format::pretty::to_string(*ormel::print::format(m));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ormel::ast::full_module m;
  try {
    m = parse(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const ormel::ast::Ormel_error&) {
    return 0;
  } catch (const ormel::Failure&) {
    return 0;
  }
  const std::string printed = print(m);
  if (print(parse(printed)) != printed) std::abort();
  return 0;
}

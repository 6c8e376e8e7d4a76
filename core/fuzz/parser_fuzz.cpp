// libFuzzer target over the lexer and the parser: every byte sequence must give a tree or
// one schema error (or the failure of a duplicate share id), never a crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ormel/ast.h"
#include "ormel/failure.h"
#include "ormel/lexer.h"
#include "ormel/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ormel::lexer::lexbuf lb(std::string(reinterpret_cast<const char*>(data), size));
  ormel::lexer::init_fname(lb, "fuzz.ormel", 1);
  try {
    ormel::parser::full_module(ormel::lexer::token, lb);
  } catch (const ormel::ast::Ormel_error&) {
  } catch (const ormel::Failure&) {
  }
  return 0;
}

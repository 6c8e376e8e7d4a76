// libFuzzer target over the lexer, the parser and the printer: every byte sequence must give a
// tree or one schema error (or the failure of a duplicate share id), never a crash, hang or
// leak; and a tree, once printed, must parse again and print as the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ormel/failure.h"
#include "parse_print.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ormel::ast::full_module m;
  try {
    m = fuzz::parse(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const ormel::ast::Ormel_error&) {
    return 0;
  } catch (const ormel::Failure&) {
    return 0;
  }
  const std::string printed = fuzz::print(m);
  if (fuzz::print(fuzz::parse(printed)) != printed) std::abort();
  return 0;
}

// libFuzzer target over the lexer, the parser and the printer: every byte sequence must give a
// tree or one schema error (or the failure of a duplicate share id), never a crash, hang or
// leak; a tree, once printed, must parse again and print as the same text; and parsing the
// bytes cut into small parts must give the same tree or the same error.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "easy_format/easy_format.h"
#include "ormel/ast.h"
#include "ormel/failure.h"
#include "ormel/lexer.h"
#include "ormel/parse_file.h"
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

// The printed tree without the digits of its share ids, which each parse takes anew; or the
// failure's message.
template <typename Parse>
std::string outcome(const Parse& parse) {
  std::string printed;
  try {
    printed = print(parse());
  } catch (const std::exception& e) {
    return std::string("failure: ") + e.what();
  }
  std::string out;
  for (std::size_t i = 0; i < printed.size();) {
    if (printed.compare(i, 4, "id=\"") != 0) {
      out += printed[i++];
      continue;
    }
    out += "id=\"";
    for (i += 4; i < printed.size() && std::isdigit(static_cast<unsigned char>(printed[i]));) ++i;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (outcome([&] { return parse(text); }) != outcome([&] {
        return ormel::parser::parse_text(text, "fuzz.ormel", 1, {16, 4});
      }))
    std::abort();
  ormel::ast::full_module m;
  try {
    m = parse(text);
  } catch (const ormel::ast::Ormel_error&) {
    return 0;
  } catch (const ormel::Failure&) {
    return 0;
  }
  const std::string printed = print(m);
  if (print(parse(printed)) != printed) std::abort();
  return 0;
}

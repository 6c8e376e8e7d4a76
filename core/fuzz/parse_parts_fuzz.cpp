// libFuzzer target over the parse in parts: the bytes cut into parts of 16 bytes or more and
// parsed on up to four threads must give the tree or the first error of parsing them in one
// pass. A target of its own: the threads make each input take ten times as long or more.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "ormel/parse_file.h"
#include "parse_print.h"

namespace {

// The printed tree without the digits of its share ids, which each parse takes anew; or the
// failure's message.
template <typename Parse>
std::string outcome(const Parse& parse) {
  std::string printed;
  try {
    printed = fuzz::print(parse());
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
  if (outcome([&] { return fuzz::parse(text); }) != outcome([&] {
        return ormel::parser::parse_text(text, "fuzz.ormel", 1, {16, 4});
      }))
    std::abort();
  return 0;
}

// libFuzzer target over the whole loader with inheritance and expansion on, and the sort of
// its result: every byte sequence must load or fail with one schema error, never crash, hang
// or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ormel/ast.h"
#include "ormel/failure.h"
#include "ormel/json.h"
#include "ormel/util.h"

namespace {

// The second load also validates the annotations of the final tree.
void load(const std::string& text, bool keep_parametrized) {
  const ormel::util::load_options options{
      .annot_schema =
          keep_parametrized ? std::optional(ormel::json::json_annot_schema) : std::nullopt,
      .expand = true,
      .keep_parametrized = keep_parametrized,
      .inherit_fields = true,
      .inherit_variants = true,
      .pos_fname = "fuzz.ormel"};
  try {
    const auto [m, origins] = ormel::util::load_string(text, options);
    ormel::util::tsort(m.body);
  } catch (const ormel::ast::Ormel_error&) {
  } catch (const ormel::Failure&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  load(text, false);
  load(text, true);
  return 0;
}

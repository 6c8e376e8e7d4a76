// The exported writeFoo and readFoo functions of a definition.
#include <fmt/format.h>

#include "ormelts/codegen.h"

namespace ormelts::codegen {

using indent::Block;
using indent::Inline;
using indent::Line;

indent::t make_functions(const env& e, ormel::unique_name::t& translator,
                         const ast::type_def& def) {
  if (!def.param.empty()) not_implemented(def.loc, "parametrized type");
  const auto type = type_name(e, def.name);
  // The writer is built first, so that its errors are the ones reported.
  const auto writer_body = write_root_expr(e, translator, type, *unwrap(def.expr));
  const auto reader_body = read_root_expr(e, translator, type, *unwrap(def.expr));
  const Inline writer{{Line{fmt::format("export function {}(x: {}, context: any = x): any {{",
                                        writer_name(e, def.name), type)},
                       Block{writer_body}, Line{"}"}}};
  const Inline reader{{Line{fmt::format("export function {}(x: any, context: any = x): {} {{",
                                        reader_name(e, def.name), type)},
                       Block{reader_body}, Line{"}"}}};
  return Inline{{writer, Line{""}, reader}};
}

}  // namespace ormelts::codegen

// The exported writeFoo and readFoo functions of a definition.
#include "ormelts/codegen.h"

namespace ormelts::codegen {

using indent::Block;
using indent::Inline;
using indent::Line;
using indent::nodes;

namespace {

// head { body }, with the body moved into place.
indent::t function_nodes(std::string head, std::vector<indent::t> body) {
  return Inline{nodes(Line{std::move(head)}, Block{std::move(body)}, Line{"}"})};
}

}  // namespace

indent::t make_functions(const env& e, ormel::unique_name::t& translator,
                         const ast::type_def& def) {
  if (!def.param.empty()) not_implemented(def.loc, "parametrized type");
  const auto type = type_name(e, def.name);
  const auto body = unwrap(def.expr);
  const auto names = name_root(translator, type, *body);
  // The writer is built first, so that its errors are the ones reported.
  auto writer = function_nodes(concat("export function ", writer_name(e, def.name), "(x: ", type,
                                      ", context: any = x): any {"),
                               write_root_expr(e, names, *body));
  auto reader = function_nodes(concat("export function ", reader_name(e, def.name),
                                      "(x: any, context: any = x): ", type, " {"),
                               read_root_expr(e, names, *body));
  return Inline{nodes(std::move(writer), Line{""}, std::move(reader))};
}

}  // namespace ormelts::codegen

// The exported writeFoo and readFoo functions of a definition.
#include <fmt/format.h>

#include "ormelts/codegen.h"

namespace ormelts::codegen {

using indent::Block;
using indent::Inline;
using indent::Line;

namespace {

// head { body }, with the body moved into place: a braced list of nodes would copy it.
indent::t function_nodes(std::string head, std::vector<indent::t> body) {
  std::vector<indent::t> nodes;
  nodes.push_back(Line{std::move(head)});
  nodes.push_back(Block{std::move(body)});
  nodes.push_back(Line{"}"});
  return Inline{std::move(nodes)};
}

}  // namespace

indent::t make_functions(const env& e, ormel::unique_name::t& translator,
                         const ast::type_def& def) {
  if (!def.param.empty()) not_implemented(def.loc, "parametrized type");
  const auto type = type_name(e, def.name);
  const auto body = unwrap(def.expr);
  // The writer is built first, so that its errors are the ones reported.
  auto writer = function_nodes(fmt::format("export function {}(x: {}, context: any = x): any {{",
                                           writer_name(e, def.name), type),
                               write_root_expr(e, translator, type, *body));
  auto reader = function_nodes(fmt::format("export function {}(x: any, context: any = x): {} {{",
                                           reader_name(e, def.name), type),
                               read_root_expr(e, translator, type, *body));
  std::vector<indent::t> nodes;
  nodes.push_back(std::move(writer));
  nodes.push_back(Line{""});
  nodes.push_back(std::move(reader));
  return Inline{std::move(nodes)};
}

}  // namespace ormelts::codegen

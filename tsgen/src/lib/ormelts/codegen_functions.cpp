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
  auto read_body = read_root_expr(e, names, *body);
  // A recursive type's reader goes one call deeper per level of the value: past the platform's
  // stack, its RangeError becomes the support library's error, which says how deep it went.
  if (e.recursive && e.recursive->contains(def.name))
    read_body = nodes(Line{"try {"}, Block{std::move(read_body)}, Line{"}"}, Line{"catch (e) {"},
                      Block{nodes(Line{"throw _ormel_too_deep(e)"})}, Line{"}"});
  auto reader = function_nodes(concat("export function ", reader_name(e, def.name),
                                      "(x: any, context: any = x): ", type, " {"),
                               std::move(read_body));
  auto constructor = record_constructor(type, names, *body);
  if (constructor.empty()) return Inline{nodes(std::move(writer), Line{""}, std::move(reader))};
  return Inline{nodes(std::move(writer), Line{""}, Inline{std::move(constructor)}, Line{""},
                      std::move(reader))};
}

}  // namespace ormelts::codegen

// Small builders of schema trees for the generator's unit tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ormel/ast.h"
#include "ormel/failure.h"

namespace ts_tree {

namespace ast = ormel::ast;

// A location on line `line` of t.ormel, so that error messages show where they point.
inline ast::loc at(int line) {
  // Start and end share the line and differ only in their last number, 0 against 1.
  const ast::position p{"t.ormel", line, 0, 0};
  return {p, ast::position{"t.ormel", line, 0, 1}};
}

inline ast::annot annot(const std::string& section, const std::string& field,
                        const std::string& value) {
  return {{section, at(0), {{field, at(0), value}}}};
}

// The line goes to both the node and the named instance inside it. To set a line for a name
// without arguments, pass {} for args first.
inline ast::type_ptr name(const std::string& n, std::vector<ast::type_ptr> args = {},
                          int line = 1) {
  return ast::make_type(ast::Name{at(line), {at(line), n, std::move(args)}, {}});
}
inline ast::type_ptr list(ast::type_ptr t, ast::annot a = {}, int line = 1) {
  return ast::make_type(ast::List{at(line), std::move(t), std::move(a)});
}
inline ast::type_ptr option(ast::type_ptr t) { return ast::make_type(ast::Option{at(1), t, {}}); }
inline ast::type_ptr nullable(ast::type_ptr t) {
  return ast::make_type(ast::Nullable{at(1), t, {}});
}
inline ast::type_ptr wrap(ast::type_ptr t, int line = 1) {
  return ast::make_type(ast::Wrap{at(line), t, {}});
}
inline ast::type_ptr shared(ast::type_ptr t, int line = 1) {
  return ast::make_type(ast::Shared{at(line), t, {}});
}
inline ast::type_ptr tvar(const std::string& v, int line = 1) {
  return ast::make_type(ast::Tvar{at(line), v});
}
// Every cell gets the tuple's own line, so only the lines given to the element types can tell one
// cell from another.
inline ast::type_ptr tuple(std::vector<ast::type_ptr> types, int line = 1) {
  std::vector<ast::cell> cells;
  for (auto& t : types) cells.push_back({at(line), t, {}});
  return ast::make_type(ast::Tuple{at(line), std::move(cells), {}});
}
inline ast::field field(const std::string& n, ast::field_kind k, ast::type_ptr t, ast::annot a = {},
                        int line = 1) {
  return ast::Field{at(line), n, k, std::move(a), std::move(t)};
}
inline ast::type_ptr record(std::vector<ast::field> fields, int line = 1) {
  return ast::make_type(ast::Record{at(line), std::move(fields), {}});
}
inline ast::variant variant(const std::string& n, ast::type_ptr payload = nullptr,
                            ast::annot a = {}) {
  return ast::Variant{at(1), n, std::move(a), std::move(payload)};
}
inline ast::type_ptr sum(std::vector<ast::variant> variants, int line = 1) {
  return ast::make_type(ast::Sum{at(line), std::move(variants), {}});
}
inline ast::type_def def(const std::string& n, ast::type_ptr body, ast::type_param params = {},
                         int line = 1) {
  return {at(line), n, std::move(params), {}, std::move(body)};
}

// Short names for the kind argument of field. Optional marks the field itself, whereas option()
// above builds a type, and a test can combine the two.
constexpr auto Required = ast::field_kind::Required;
constexpr auto Optional = ast::field_kind::Optional;
constexpr auto With_default = ast::field_kind::With_default;

// The message of the schema error or failure that `f` raises; empty when it raises none.
template <typename F>
std::string error_of(F&& f) {
  // Only these two exception types are turned into text. Any other leaves this function and fails
  // the calling test, rather than being compared as a message.
  try {
    f();
  } catch (const ast::Ormel_error& e) {
    return e.what();
  } catch (const ormel::Failure& e) {
    return e.what();
  }
  return "";
}

}  // namespace ts_tree

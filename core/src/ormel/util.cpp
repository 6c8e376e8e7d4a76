#include "ormel/util.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <string_view>
#include <system_error>

#include "ormel/check.h"
#include "ormel/inherit.h"
#include "ormel/parse_file.h"
#include "ormel/parser.h"

namespace ormel::util {

namespace {

load_options with_fname(const load_options& options, std::string fname) {
  if (options.pos_fname) return options;
  load_options named = options;
  named.pos_fname = std::move(fname);
  return named;
}

// The loader's sorter: definitions identified by their type name, both seen where they stand
// in the module body, which outlives the sort.
const sort::Make<const ast::module_item*, std::string_view>& sorter() {
  static const sort::Make<const ast::module_item*, std::string_view> instance(
      {[](const ast::module_item* item) -> std::string_view { return item->def.name; },
       [](std::string_view id) { return std::string(id); }});
  return instance;
}

// Whether `name` is a predefined type without parameters, which no item of a body can define;
// told by its length first, as every name a body refers to is tried.
bool is_scalar(std::string_view name) {
  switch (name.size()) {
    case 3:
      return name == "int";
    case 4:
      return name == "unit" || name == "bool";
    case 5:
      return name == "float";
    case 6:
      return name == "string";
    case 8:
      return name == "abstract";
    default:
      return false;
  }
}

// The passes after parsing, in order.
loaded passes(ast::full_module m, const load_options& options) {
  const std::vector<bool> inherits = check::check(m.body);
  check::refuse_alias_cycles(m.body);
  if (options.inherit_fields || options.inherit_variants)
    m.body = inherit::expand_module_body(std::move(m.body), options.inherit_fields,
                                         options.inherit_variants, &inherits);
  type_origins origins;
  if (options.expand)
    std::tie(m.body, origins) = expand::expand_module_body(
        std::move(m.body), "_", options.keep_parametrized.value_or(false), options.debug_names);
  if (options.annot_schema) annot::validate(*options.annot_schema, &m);
  return {std::move(m), std::move(origins)};
}

}  // namespace

loaded read_lexbuf(lexer::lexbuf& lb, const load_options& options) {
  lexer::init_fname(lb, options.pos_fname.value_or(""), options.pos_lnum);
  return passes(parser::full_module(lexer::token, lb), options);
}

loaded read_channel(std::istream& in, const load_options& options) {
  const bool is_stdin = &in == &std::cin;
  lexer::lexbuf lb(in, is_stdin ? "<stdin>" : "input");
  return read_lexbuf(lb, with_fname(options, is_stdin ? "<stdin>" : ""));
}

loaded load_file(const std::string& path, const load_options& options) {
  return passes(parser::parse_file(path, options.pos_fname.value_or(path), options.pos_lnum),
                options);
}

loaded load_string(const std::string& text, const load_options& options) {
  lexer::lexbuf lb(text);
  return read_lexbuf(lb, with_fname(options, ""));
}

std::vector<sort_group> tsort(const ast::module_body& body) {
  std::vector<const ast::module_item*> items;
  items.reserve(body.size());
  for (const ast::module_item& item : body) items.push_back(&item);
  std::vector<const ast::type_expr*> stack;
  // The sorter puts each group before the groups it uses; they come after it here.
  std::vector<sort_group> groups = sorter().sort_distinct_refs(
      items,
      [&stack](const ast::module_item* item, const auto& use) {
        ast::for_each_type_name(*item->def.expr, stack, [&use](const ast::ident& name) {
          if (!is_scalar(name)) use(name);
        });
      },
      [](const ast::module_item* item) { return *item; });
  std::reverse(groups.begin(), groups.end());
  return groups;
}

}  // namespace ormel::util

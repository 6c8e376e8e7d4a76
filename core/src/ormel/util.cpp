#include "ormel/util.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <system_error>

#include "ormel/check.h"
#include "ormel/inherit.h"
#include "ormel/parser.h"

namespace ormel::util {

namespace {

load_options with_fname(const load_options& options, std::string fname) {
  if (options.pos_fname) return options;
  load_options named = options;
  named.pos_fname = std::move(fname);
  return named;
}

// The loader's sorter: definitions identified by their type name.
const sort::Make<ast::module_item, std::string>& sorter() {
  static const sort::Make<ast::module_item, std::string> instance(
      {[](const ast::module_item& item) { return item.def.name; },
       [](const std::string& id) { return id; }});
  return instance;
}

}  // namespace

loaded read_lexbuf(lexer::lexbuf& lb, const load_options& options) {
  lexer::init_fname(lb, options.pos_fname.value_or(""), options.pos_lnum);
  ast::full_module m = parser::full_module(lexer::token, lb);
  check::check(m.body);
  if (options.inherit_fields || options.inherit_variants)
    m.body = inherit::expand_module_body(m.body, options.inherit_fields, options.inherit_variants);
  type_origins origins(1);
  if (options.expand)
    std::tie(m.body, origins) = expand::expand_module_body(
        m.body, "_", options.keep_parametrized.value_or(false), options.debug_names);
  if (options.annot_schema) annot::validate(*options.annot_schema, &m);
  return {std::move(m), std::move(origins)};
}

loaded read_channel(std::istream& in, const load_options& options) {
  const bool is_stdin = &in == &std::cin;
  lexer::lexbuf lb(in, is_stdin ? "<stdin>" : "input");
  return read_lexbuf(lb, with_fname(options, is_stdin ? "<stdin>" : ""));
}

loaded load_file(const std::string& path, const load_options& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::system_error(errno, std::generic_category(), path);
  lexer::lexbuf lb(in, path);
  return read_lexbuf(lb, with_fname(options, path));
}

loaded load_string(const std::string& text, const load_options& options) {
  lexer::lexbuf lb(text);
  return read_lexbuf(lb, with_fname(options, ""));
}

std::vector<sort_group> tsort(const ast::module_body& body) {
  static const std::vector<std::string> scalars = {"unit",  "bool",   "int",
                                                   "float", "string", "abstract"};
  std::vector<std::pair<ast::module_item, std::vector<std::string>>> input;
  for (const ast::module_item& item : body)
    input.emplace_back(item, ast::extract_type_names(*item.def.expr, scalars));
  std::vector<sort_group> groups = sorter().sort(input);
  std::reverse(groups.begin(), groups.end());
  return groups;
}

}  // namespace ormel::util

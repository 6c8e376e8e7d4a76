// Probe commands over the schema printer: `print [LOADER OPTIONS] FILE` writes the module as
// the loader returns it, `parse FILE` the module as parsed, before any check, and `expr FILE`
// the text of each parsed definition's right-hand side, one per line.
#include <fstream>
#include <iostream>
#include <sstream>

#include "easy_format/easy_format.h"
#include "ormel/lexer.h"
#include "ormel/parser.h"
#include "ormel/print.h"
#include "probe_commands.h"
#include "probe_load_options.h"

namespace ormel_probe {

namespace {

// Parses FILE with FILE, as given, for the file name of every location.
bool parse_file(const std::vector<std::string>& args, ormel::ast::full_module& m) {
  if (args.size() != 1) {
    std::cerr << "usage: ormel_probe parse|expr FILE\n";
    return false;
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::cerr << "cannot open " << args[0] << "\n";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  ormel::lexer::lexbuf lb(text.str());
  ormel::lexer::init_fname(lb, args[0], 1);
  m = ormel::parser::full_module(ormel::lexer::token, lb);
  return true;
}

}  // namespace

int print(const std::vector<std::string>& args) {
  const auto [m, origins] = load_single_file(args);
  std::cout << easy_format::pretty::to_string(*ormel::print::format(m));
  return 0;
}

int parse(const std::vector<std::string>& args) {
  ormel::ast::full_module m;
  if (!parse_file(args, m)) return 2;
  std::cout << easy_format::pretty::to_string(*ormel::print::format(m));
  return 0;
}

int expr(const std::vector<std::string>& args) {
  ormel::ast::full_module m;
  if (!parse_file(args, m)) return 2;
  for (const auto& item : m.body) {
    std::cout << ormel::print::string_of_type_expr(*item.def.expr) << "\n";
  }
  return 0;
}

}  // namespace ormel_probe

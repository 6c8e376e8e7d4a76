// Prints the core library's version, then loads the schema named on the command line and
// prints it back; a schema error is caught by its type here, across the library boundary.
#include <iostream>

#include "easy_format/easy_format.h"
#include "ormel/ast.h"
#include "ormel/print.h"
#include "ormel/util.h"
#include "ormel/version.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: show_schema FILE\n";
    return 2;
  }
  std::cout << "ormel " << ormel::version::version << "\n";
  try {
    const auto loaded = ormel::util::load_file(argv[1], {.inherit_fields = true});
    std::cout << easy_format::pretty::to_string(*ormel::print::format(loaded.first));
    return 0;
  } catch (const ormel::ast::Ormel_error& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}

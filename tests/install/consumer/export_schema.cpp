// Loads the schema named on the command line as the JSON Schema export needs it (annotations
// validated against the export's sections, inheritance spliced in, parameterized types
// expanded) and prints the document of its root type. Each failure kind that the library
// documents is caught by its own type: a schema error, a standard failure, an unreadable file.
#include <iostream>
#include <system_error>

#include "ormel/ast.h"
#include "ormel/failure.h"
#include "ormel/jsonschema.h"
#include "ormel/util.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: export_schema FILE ROOT\n";
    return 2;
  }
  try {
    const auto loaded =
        ormel::util::load_file(argv[1], {.annot_schema = ormel::jsonschema::annot_schema,
                                         .expand = true,
                                         .inherit_fields = true,
                                         .inherit_variants = true});
    ormel::jsonschema::print({}, argv[1], argv[2], std::cout, loaded.first);
    return 0;
  } catch (const ormel::ast::Ormel_error& e) {
    std::cerr << e.what() << "\n";
  } catch (const ormel::Failure& e) {
    std::cerr << e.what() << "\n";
  } catch (const std::system_error& e) {
    std::cerr << e.what() << "\n";
  }
  return 1;
}

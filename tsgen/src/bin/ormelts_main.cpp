// ormelts: writes one TypeScript module per schema file given on the command line.
// Exit statuses: 0 on success, 1 on the first failure of a run, 124 on a malformed command line.
#include <cstdlib>
#include <iostream>

#include "cmdline.h"
#include "manual.h"
#include "ormel/ast.h"
#include "ormel/failure.h"
#include "ormelts/codegen.h"
#include "ormelts/version.h"

namespace ormelts_main {
namespace {

[[noreturn]] void error(const std::string& message) {
  std::cerr << "Error: " << message << "\n" << std::flush;
  std::exit(1);
}

void run(const conf& c) {
  if (c.version) {
    std::cout << ormelts::version::version << "\n" << std::flush;
    std::exit(0);
  }
  // The first failure ends the run: later paths are left alone, earlier outputs stay.
  for (const auto& path : c.input_files) ormelts::codegen::run_file(path);
}

void safe_run(const conf& c) {
  try {
    run(c);
  } catch (const ormel::Failure& e) {
    error(e.what());
  } catch (const ormel::ast::Ormel_error& e) {
    error(e.what());
  } catch (const std::exception& e) {
    // Unreadable inputs, unwritable outputs and the like; C++ records no call trace.
    error(std::string("exception ") + e.what());
  }
}

int main(const std::vector<std::string>& args) {
  const auto parsed = parse_command_line(args);
  if (const auto* problem = std::get_if<Usage_error>(&parsed)) {
    std::cerr << "ormelts: " << problem->message << "\n" << usage_hint << std::flush;
    return 124;
  }
  if (std::holds_alternative<Show_help>(parsed)) {
    std::cout << manual_page << std::flush;
    return 0;
  }
  safe_run(std::get<conf>(parsed));
  return 0;
}

}  // namespace
}  // namespace ormelts_main

int main(int argc, char** argv) { return ormelts_main::main({argv + 1, argv + argc}); }

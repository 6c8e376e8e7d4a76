// ormelts: writes one TypeScript module per schema file given on the command line.
// Exit statuses: 0 on success, 1 on the first failure of a run, 124 on a malformed command line.
#include <cstdlib>
#include <iostream>

#include "cmdline.h"
#include "manual.h"
#include "ormel/ast.h"
#include "ormel/failure.h"
#include "ormel/output_file.h"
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
    ormel::output_file::print_stdout(std::string(ormelts::version::version) + "\n");
    std::exit(0);
  }
  // The first failure ends the run: later paths are left alone, earlier outputs stay.
  for (const auto& path : c.input_files) ormelts::codegen::run_file(path);
}

// Runs f, reporting its first failure on standard error with status 1.
template <typename F>
void safely(const F& f) {
  try {
    f();
  } catch (const ormel::Failure& e) {
    error(e.what());
  } catch (const ormel::ast::Ormel_error& e) {
    error(e.what());
  } catch (const std::exception& e) {
    // Unreadable inputs, unwritable outputs and the like; C++ records no call trace.
    error(std::string("exception ") + e.what());
  }
}

void safe_run(const conf& c) {
  safely([&c] { run(c); });
}

int main(const std::vector<std::string>& args) {
  const auto parsed = parse_command_line(args);
  if (const auto* problem = std::get_if<Usage_error>(&parsed)) {
    std::cerr << "ormelts: " << problem->message << "\n" << usage_hint << std::flush;
    return 124;
  }
  if (std::holds_alternative<Show_help>(parsed)) {
    // Reported like any output that cannot be written.
    safely([] { ormel::output_file::print_stdout(std::string(manual_page)); });
    return 0;
  }
  safe_run(std::get<conf>(parsed));
  return 0;
}

}  // namespace
}  // namespace ormelts_main

int main(int argc, char** argv) { return ormelts_main::main({argv + 1, argv + argc}); }

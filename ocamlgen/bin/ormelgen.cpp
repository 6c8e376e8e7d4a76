// The program ormelgen: the driver's run under the top-level handler, which turns each kind
// of failure into its message and exit status.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "arg.h"
#include "og_main.h"
#include "ormel/ast.h"
#include "ormel/failure.h"
#include "ormel/quote.h"
#include "ormelgen_emit/common/ox_emit.h"

namespace {

int report(const char* message, int status) {
  std::fflush(stdout);
  std::fputs(message, stderr);
  std::fflush(stderr);
  return status;
}

// The usage text is output like any other, under the handler: a failed write is fatal.
void main_or_help(const std::vector<std::string>& argv) {
  try {
    og_main::main(argv);
  } catch (const og_main::arg::Help& e) {
    ormelgen_emit::ox_emit::print_stdout(e.what());
  }
}

int run(const std::vector<std::string>& argv) {
  try {
    main_or_help(argv);
    return 0;
  } catch (const og_main::arg::Bad& e) {
    return report(e.what(), 2);
  } catch (const og_main::exit_now& e) {
    return e.status;
  } catch (const ormel::ast::Ormel_error& e) {
    return report((std::string(e.what()) + "\n").c_str(), 1);
  } catch (const ormel::Failure& e) {
    return report((std::string(e.what()) + "\n").c_str(), 1);
  } catch (const std::invalid_argument& e) {
    const auto text = "Fatal error: exception Invalid_argument(" + ormel::quote(e.what()) + ")\n";
    return report(text.c_str(), 2);
  } catch (const std::exception& e) {
    return report(("Fatal error: exception " + std::string(e.what()) + "\n").c_str(), 2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The schema's trees are dropped as the expanded ones are made: the heap keeps 8 MB of what
  // is freed instead of giving it back and faulting it in again page by page (a tenth of the
  // run on a large schema).
  mallopt(M_TOP_PAD, 8 << 20);
  return run(std::vector<std::string>(argv, argv + argc));
}

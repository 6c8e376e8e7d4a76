// ormelts: writes one TypeScript module per schema file given on the command line.
// Exit statuses: 0 on success, 1 on the first failure of a run, 124 on a malformed command line.
#include <fmt/format.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <utility>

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

// A file as std::filesystem::equivalent compares files (links followed), found once per path
// so that a run over many schemas stays linear; none when the path names nothing.
using file_id = std::pair<dev_t, ino_t>;

std::optional<file_id> identify(const std::string& path) {
  struct stat s {};
  if (::stat(path.c_str(), &s) != 0) return std::nullopt;
  return file_id{s.st_dev, s.st_ino};
}

// Why the run would lose a schema or a module, if it would: two inputs writing one output
// leave the module of the second only, and an output written over an input destroys that
// schema. One file named twice writes one module twice, which loses nothing.
std::optional<std::string> output_clash(const std::vector<std::string>& inputs) {
  std::vector<std::optional<file_id>> ids;
  std::map<file_id, const std::string*> input_named;
  for (const auto& input : inputs) {
    const auto& id = ids.emplace_back(identify(input));
    if (id) input_named.try_emplace(*id, &input);
  }
  // Names escaped as the module's header writes them, so that a name holding a line break
  // still gives one line.
  using ormelts::codegen::single_esc;
  std::map<std::string, std::size_t> first_writer;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto out = ormelts::codegen::output_path(inputs[i]);
    if (const auto id = identify(out); id && input_named.contains(*id))
      return fmt::format("'{}' would write '{}' over the input '{}'", single_esc(inputs[i]),
                         single_esc(out), single_esc(*input_named.at(*id)));
    const auto [first, fresh] = first_writer.try_emplace(out, i);
    if (!fresh && !(ids[i] && ids[i] == ids[first->second]))
      return fmt::format("'{}' and '{}' would both write '{}'", single_esc(inputs[first->second]),
                         single_esc(inputs[i]), single_esc(out));
  }
  return std::nullopt;
}

void run(const conf& c) {
  if (c.version) {
    ormel::output_file::print_stdout(std::string(ormelts::version::version) + "\n");
    std::exit(0);
  }
  if (const auto clash = output_clash(c.input_files)) error(*clash);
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

// ormel_probe COMMAND [OPTIONS] ARGS: a small window on the core library for golden tests.
// A schema error prints its text and a newline on standard error and exits 1; a file that
// cannot be read exits 2.
#include <iostream>
#include <system_error>

#include "ormel/ast.h"
#include "ormel/failure.h"
#include "probe_commands.h"

namespace ormel_probe {

int origins(const std::vector<std::string>& args);
int tsort(const std::vector<std::string>& args);
int print(const std::vector<std::string>& args);
int parse(const std::vector<std::string>& args);
int expr(const std::vector<std::string>& args);
int jsonschema(const std::vector<std::string>& args);
int reflect(const std::vector<std::string>& args);

const std::vector<command_entry> commands = {
    {"origins", origins},
    {"tsort", tsort},
    {"print", print},
    {"parse", parse},
    {"expr", expr},
    {"jsonschema", jsonschema},
    {"reflect", reflect},
};

}  // namespace ormel_probe

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  for (const auto& entry : ormel_probe::commands) {
    if (words.empty() || words[0] != entry.name) continue;
    try {
      return entry.run({words.begin() + 1, words.end()});
    } catch (const ormel::ast::Ormel_error& e) {
      std::cerr << e.what() << "\n";
    } catch (const ormel::Failure& e) {
      std::cerr << e.what() << "\n";
    } catch (const std::system_error& e) {
      std::cerr << e.what() << "\n";
      return 2;
    }
    return 1;
  }
  std::cerr << "usage: ormel_probe COMMAND [OPTIONS] ARGS\n";
  return 2;
}

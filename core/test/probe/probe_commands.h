// The commands of the test probe, one source file each.
#pragma once

#include <string>
#include <vector>

namespace ormel_probe {

// A command receives the words after its name and returns the exit status;
// schema errors escape as exceptions and are reported by main.
using command = int (*)(const std::vector<std::string>& args);

struct command_entry {
  const char* name;
  command run;
};

extern const std::vector<command_entry> commands;

}  // namespace ormel_probe

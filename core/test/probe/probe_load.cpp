// Probe commands over the loader: `origins [OPTIONS] FILE` prints the origins of the
// generated names, `tsort [OPTIONS] FILE` the definition groups.
#include <algorithm>
#include <iostream>

#include "probe_commands.h"
#include "probe_load_options.h"

namespace ormel_probe {

// One line per generated name, in byte order: name, original type name, arity.
int origins(const std::vector<std::string>& args) {
  const auto [m, table] = load_single_file(args);
  std::vector<std::string> names;
  for (const auto& [name, origin] : table) names.push_back(name);
  std::sort(names.begin(), names.end());
  for (const auto& name : names)
    std::cout << name << " " << table.at(name).constructor << " " << table.at(name).args.size()
              << "\n";
  return 0;
}

// One line per group, in order: "rec" or "nonrec", then the names of its definitions.
int tsort(const std::vector<std::string>& args) {
  const auto [m, table] = load_single_file(args);
  for (const auto& group : ormel::util::tsort(m.body)) {
    std::cout << (group.is_cycle ? "rec" : "nonrec");
    for (const auto& item : group.items) std::cout << " " << item.def.name;
    std::cout << "\n";
  }
  return 0;
}

}  // namespace ormel_probe

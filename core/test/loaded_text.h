// Tests of the loader's passes compare the loaded module as printed schema text.
#pragma once

#include <algorithm>
#include <string>

#include "easy_format/easy_format.h"
#include "ormel/failure.h"
#include "ormel/print.h"
#include "ormel/util.h"

namespace ormel_test {

// The loaded module as schema text, then one line "name <- origin arity" per generated name
// in byte order; or the message of the failure, after "Ormel_error: " or "Failure: ".
inline std::string loaded_text(const std::string& schema, const ormel::util::load_options& o) {
  try {
    const auto [m, origins] = ormel::util::load_string(schema, o);
    std::string text = easy_format::pretty::to_string(*ormel::print::format(m));
    std::vector<std::string> names;
    for (const auto& [name, origin] : origins) names.push_back(name);
    std::sort(names.begin(), names.end());
    for (const auto& name : names)
      text += name + " <- " + origins.at(name).constructor + " " +
              std::to_string(origins.at(name).args.size()) + "\n";
    return text;
  } catch (const ormel::ast::Ormel_error& e) {
    return std::string("Ormel_error: ") + e.what();
  } catch (const ormel::Failure& e) {
    return std::string("Failure: ") + e.what();
  }
}

}  // namespace ormel_test

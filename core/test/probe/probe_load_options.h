// The loader options that probe commands accept before their other arguments:
// --expand, --keep-parametrized, --debug-names, --inherit, --validate json|jsonschema,
// --pos-fname NAME, --pos-lnum N.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ormel/util.h"

namespace ormel_probe {

struct load_request {
  ormel::util::load_options options;
  std::vector<std::string> rest;  // the arguments after the options
};

// A command's own options, taken among the loader's: given an option and a function that
// returns its value, tells whether the option was the command's.
using extra_options =
    std::function<bool(const std::string& option, const std::function<std::string()>& value)>;

// Fails with ormel::Failure on an unknown option or a missing or malformed value.
load_request parse_load_options(const std::vector<std::string>& args,
                                const extra_options& extra = nullptr);

// Loads the one file that follows the options.
ormel::util::loaded load_single_file(const std::vector<std::string>& args);

}  // namespace ormel_probe

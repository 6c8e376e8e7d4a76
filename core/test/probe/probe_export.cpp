// ormel_probe jsonschema [--draft 2019-09|2020-12] [--no-additional-properties] [--src NAME]
//   [LOADER OPTIONS] ROOT FILE: the JSON Schema document of ROOT.
// ormel_probe reflect [LOADER OPTIONS] NAME FILE: the OCaml source that rebuilds the schema.
#include <filesystem>
#include <iostream>

#include "ormel/failure.h"
#include "ormel/jsonschema.h"
#include "ormel/reflect.h"
#include "probe_commands.h"
#include "probe_load_options.h"

namespace ormel_probe {

namespace {

namespace js = ormel::jsonschema;

js::json_schema_version version_of(const std::string& draft) {
  if (draft == "2019-09") return js::json_schema_version::Draft_2019_09;
  if (draft == "2020-12") return js::json_schema_version::Draft_2020_12;
  throw ormel::Failure("unknown draft " + draft);
}

// A name and a file after the loader options.
std::pair<std::string, ormel::util::loaded> load_named(const std::vector<std::string>& args) {
  const load_request r = parse_load_options(args);
  if (r.rest.size() != 2) throw ormel::Failure("expected a name and a schema file");
  return {r.rest[0], ormel::util::load_file(r.rest[1], r.options)};
}

}  // namespace

int jsonschema(const std::vector<std::string>& args) {
  js::print_options options;
  std::optional<std::string> src_name;
  std::size_t i = 0;
  const auto value = [&]() -> const std::string& {
    if (i + 1 >= args.size()) throw ormel::Failure("option " + args[i] + " needs a value");
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    if (args[i] == "--draft") {
      options.version = version_of(value());
    } else if (args[i] == "--no-additional-properties") {
      options.additional_properties = false;
    } else if (args[i] == "--src") {
      src_name = value();
    } else {
      break;
    }
  }
  const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  const auto [root, loaded] = load_named(rest);
  const std::string file = rest.back();
  js::print(options, src_name.value_or(std::filesystem::path(file).filename().string()), root,
            std::cout, loaded.first);
  return 0;
}

int reflect(const std::vector<std::string>& args) {
  const auto [name, loaded] = load_named(args);
  std::string text;
  ormel::reflect::print_full_module_def(text, name, loaded.first);
  std::cout << text;
  return 0;
}

}  // namespace ormel_probe

// ormel_probe jsonschema [--draft 2019-09|2020-12] [--no-additional-properties] [--src NAME]
//   ROOT FILE, with the loader options among the others: the JSON Schema document of ROOT.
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

// A name and a file after the loader options (and the command's own, if any).
std::pair<std::string, ormel::util::loaded> load_named(const std::vector<std::string>& args,
                                                       const extra_options& extra = nullptr) {
  const load_request r = parse_load_options(args, extra);
  if (r.rest.size() != 2) throw ormel::Failure("expected a name and a schema file");
  return {r.rest[0], ormel::util::load_file(r.rest[1], r.options)};
}

}  // namespace

int jsonschema(const std::vector<std::string>& args) {
  js::print_options options;
  std::optional<std::string> src_name;
  const auto own = [&](const std::string& option, const std::function<std::string()>& value) {
    if (option == "--draft") {
      options.version = version_of(value());
    } else if (option == "--no-additional-properties") {
      options.additional_properties = false;
    } else if (option == "--src") {
      src_name = value();
    } else {
      return false;
    }
    return true;
  };
  const auto [root, loaded] = load_named(args, own);
  const std::string file = args.back();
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

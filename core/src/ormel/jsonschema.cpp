#include "ormel/jsonschema.h"

namespace ormel::jsonschema {

void print(const print_options& options, const std::string& src_name, const std::string& root_type,
           std::ostream& out, const ast::full_module& m) {
  const translated_module t =
      trans_full_module(options.additional_properties, src_name, root_type, m);
  // The whole text is made before anything is written, so a failure leaves `out` untouched.
  const std::string text = pretty_to_string(to_json(options.version, t)) + "\n";
  out << text;
}

}  // namespace ormel::jsonschema

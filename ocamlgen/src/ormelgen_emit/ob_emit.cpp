// The entry point of the Biniou modes: load, map the definitions as written, check their
// hashes, and write the interface and implementation texts.
#include "ormelgen_emit/ob_emit.h"

#include "ormel/expand.h"
#include "ormel/failure.h"
#include "ormelgen_emit/ob_mapping.h"
#include "ormelgen_emit/xb_emit.h"

namespace ormelgen_emit::ob_emit {

const ormel::annot::annot_schema& annot_schema() {
  static const auto schema = ocaml::annot_schema_of_target(ocaml::target::Biniou);
  return schema;
}

void make_ocaml_files(const ox_emit::settings& s) {
  if (s.with_fundefs)
    throw ormel::Failure(
        "ormelgen: the Biniou readers and writers (-b, -biniou and the default mode) are not "
        "implemented yet");
  const auto [module, unused_origins] = ox_emit::load(s, annot_schema());
  const auto groups1 = ox_emit::sort_body(module.body, s.all_rec);
  xb_emit::check(ob_mapping::defs_of_ormel_modules(groups1));
  const auto typedefs = ocaml::ocaml_of_ormel(s.pp_convs, ocaml::target::Biniou, s.type_aliases,
                                              module.head, groups1);
  const auto text = ox_emit::preamble(s, typedefs);
  ox_emit::write_ocaml(s.output_base, text, text);
}

}  // namespace ormelgen_emit::ob_emit

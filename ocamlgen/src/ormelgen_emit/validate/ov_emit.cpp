// The entry point of the validator modes: load, map the definitions as written and after
// expansion, and write the interface and implementation texts.
#include "ormelgen_emit/validate/ov_emit.h"

#include <string_view>

namespace ormelgen_emit::ov_emit {

using ov_mapping::reprs;

const ormel::annot::annot_schema& annot_schema() {
  static const auto schema = ocaml::annot_schema_of_target(ocaml::target::Validate);
  return schema;
}

void append_validator_type(std::string& out, const std::vector<std::string>& params,
                           std::string_view value_type, std::string_view sep) {
  for (const auto& p : params) {
    out += "(Ormelgen_runtime.Util.Validation.path -> '";
    out += p;
    out += " -> Ormelgen_runtime.Util.Validation.error option) ->";
    out += sep;
  }
  out += "Ormelgen_runtime.Util.Validation.path -> ";
  out += value_type;
  out += " -> Ormelgen_runtime.Util.Validation.error option";
}

void make_ocaml_validate_intf(bool with_create, std::string& buffer,
                              const mapping::deref_fn<reprs>& deref,
                              const std::vector<vdef>& defs) {
  std::string type;
  for (const auto& d : defs) {
    if (!ox_emit::is_exportable(d)) continue;
    if (with_create) ox_emit::write_creator_intf(buffer, deref, d);
    type.clear();
    ox_emit::append_full_type_name(type, d.params, d.name);
    buffer += "val validate_";
    buffer += d.name;
    buffer += " :\n  ";
    append_validator_type(buffer, d.params, type, "\n  ");
    buffer += "\n  (** Validate a value of type {!type:";
    buffer += d.name;
    buffer += "}. *)\n\n";
  }
}

namespace {

// The interface's functions, from the definitions as written, a group at a time: each group's
// mapping is dropped once its text is made, and the text goes to its file as it is made. The
// record creators dereference names of the group and of the groups before it, which the sort
// puts first: of those only the tops of the bodies are kept.
void interface_functions(const ox_emit::settings& s, const ocaml::module_groups& groups,
                         ox_emit::text_ahead& text) {
  const auto tops = std::make_shared<mapping::deref_table<reprs>>();
  const auto deref = mapping::deref_over<reprs>(tops);
  ov_mapping::for_each_group(groups, [&](bool, std::vector<vdef>&& defs) {
    if (!s.with_fundefs) return;
    if (s.with_create) mapping::add_tops(*tops, defs);
    text.add([&](std::string& buffer) {
      make_ocaml_validate_intf(s.with_create, buffer, deref, defs);
    });
  });
}

}  // namespace

void make_ocaml_files(const ox_emit::settings& s) {
  ox_emit::ocaml_files files(s.output_base);
  auto p =
      ox_emit::prepare<reprs>(s, annot_schema(), ocaml::target::Validate, files,
                              [&](const ocaml::module_groups& groups, ox_emit::text_ahead& intf) {
                                interface_functions(s, groups, intf);
                              });
  ox_emit::write_ocaml(files, p.intf, p.impl, [&] { make_ocaml_validate_impl(s, p); });
}

}  // namespace ormelgen_emit::ov_emit

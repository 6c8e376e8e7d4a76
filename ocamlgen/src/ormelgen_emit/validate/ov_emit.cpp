// The entry point of the validator modes: load, map the definitions as written and after
// expansion, and write the interface and implementation texts.
#include "ormelgen_emit/validate/ov_emit.h"

#include <fmt/format.h>

#include <string_view>

namespace ormelgen_emit::ov_emit {

using ov_mapping::reprs;

const ormel::annot::annot_schema& annot_schema() {
  static const auto schema = ocaml::annot_schema_of_target(ocaml::target::Validate);
  return schema;
}

std::string validator_type(std::string_view value_type) {
  return fmt::format(
      "Ormelgen_runtime.Util.Validation.path -> {} -> Ormelgen_runtime.Util.Validation.error "
      "option",
      value_type);
}

std::string validate_function_type(const std::vector<std::string>& params,
                                   std::string_view value_type) {
  std::string type;
  for (const auto& p : params) type += fmt::format("({}) -> ", validator_type("'" + p));
  return type + validator_type(value_type);
}

namespace {

void write_validate_intf(code_text& out, const vdef& d) {
  out.emit(R"(
    val validate_$name$ :
      $params$
      $validator$
      (** Validate a value of type {!type:$name$}. *)

  )"_code,
           {{"name", d.name},
            {"params",
             [&] {
               for (const auto& p : d.params)
                 out.emit("($validator$) ->"_code, {{"validator", validator_type("'" + p)}});
             }},
            {"validator", validator_type(ox_emit::get_full_type_name(d))}});
}

}  // namespace

void make_ocaml_validate_intf(bool with_create, std::string& buffer,
                              const mapping::deref_fn<reprs>& deref,
                              const std::vector<vdef>& defs) {
  code_text out;
  for (const auto& d : defs) {
    if (!ox_emit::include_intf(d)) continue;
    if (with_create) record_creators::write_intf(buffer, deref, d);
    out.clear();
    write_validate_intf(out, d);
    buffer += out.view();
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
    text.add(
        [&](std::string& buffer) { make_ocaml_validate_intf(s.with_create, buffer, deref, defs); });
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

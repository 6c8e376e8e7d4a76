// The entry point of the validator modes: load, map the definitions as written and after
// expansion, and write the interface and implementation texts.
#include "ormelgen_emit/ov_emit.h"

#include <fmt/format.h>

#include <iostream>

#include "ormel/util.h"

namespace ormelgen_emit::ov_emit {

namespace ast = ormel::ast;
using ov_mapping::reprs;

// The static is built on the first call and kept for the rest of the process, so the returned
// reference stays valid between runs.
const ormel::annot::annot_schema& annot_schema() {
  static const auto schema = ocaml::annot_schema_of_target(ocaml::target::Validate);
  return schema;
}

// A parameterised type's validator takes one validator function per type parameter, in declaration
// order, ahead of the path and the value. For a definition with the single parameter a, params
// holds one function type over 'a and a closing arrow; without parameters it stays empty.
void make_ocaml_validate_intf(bool with_create, std::string& buffer,
                              const mapping::deref_fn<reprs>& deref,
                              const std::vector<vdef_group>& groups) {
  for (const auto& [is_rec, defs] : groups) {
    for (const auto& d : defs) {
      if (!ox_emit::is_exportable(d)) continue;
      if (with_create) buffer += ox_emit::make_record_creator(deref, d).first;
      std::string params;
      for (const auto& p : d.params)
        params += fmt::format(
            "\n  (Ormelgen_runtime.Util.Validation.path -> '{}"
            " -> Ormelgen_runtime.Util.Validation.error option) ->",
            p);
      // Doubled braces in the format string print as single ones, so for a type named point the
      // doc comment refers to {!type:point}.
      buffer += fmt::format(
          "val validate_{} :{}\n"
          "  Ormelgen_runtime.Util.Validation.path -> {} -> "
          "Ormelgen_runtime.Util.Validation.error option\n"
          "  (** Validate a value of type {{!type:{}}}. *)\n\n",
          d.name, params, ox_emit::get_full_type_name(d), d.name);
    }
  }
}

namespace {

ocaml::module_groups sort_body(const ast::module_body& body, bool all_rec) {
  // The whole body becomes one recursive group in its given order; otherwise a group is marked
  // recursive only when tsort reports a cycle.
  if (all_rec) return {{true, body}};
  ocaml::module_groups groups;
  for (auto& g : ormel::util::tsort(body)) groups.emplace_back(g.is_cycle, std::move(g.items));
  return groups;
}

ormel::util::loaded load(const ox_emit::settings& s) {
  ormel::util::load_options options;
  options.annot_schema = annot_schema();
  options.inherit_fields = true;
  options.inherit_variants = true;
  options.pos_fname = s.pos_fname;
  options.pos_lnum = s.pos_lnum.value_or(1);
  if (s.input_file) return ormel::util::load_file(*s.input_file, options);
  return ormel::util::read_channel(std::cin, options);
}

// The start shared by both texts: header, opens, type definitions.
std::string preamble(const ox_emit::settings& s, const std::string& typedefs) {
  std::string buffer;
  buffer.reserve(1000);
  buffer += ox_emit::header(s.input_file) + "\n";
  ox_emit::write_opens(buffer, s.opens);
  if (s.with_typedefs) buffer += typedefs + "\n";
  if (s.with_typedefs && s.with_fundefs) buffer += "\n";
  return buffer;
}

}  // namespace

// Two parallel sets are kept: the names ending in 1 come from the body as written and feed the
// type definitions and the interface, those ending in 2 come from the expanded body and feed the
// implementation. Each deref must stay with the definitions it was made from, because the two sets
// are mapped from different bodies.
void make_ocaml_files(const ox_emit::settings& s) {
  const auto [module, unused_origins] = load(s);
  const auto groups1 = sort_body(module.body, s.all_rec);
  const auto defs1 = ov_mapping::defs_of_ormel_modules(groups1);
  const auto [body2, origins] = ormel::expand::expand_module_body(module.body, "_", true, false);
  const auto groups2 = sort_body(body2, s.all_rec);
  const auto typedefs = ocaml::ocaml_of_ormel(s.pp_convs, ocaml::target::Validate, s.type_aliases,
                                              module.head, groups1);
  const auto defs2 = ov_mapping::defs_of_ormel_modules(groups2);
  const auto deref1 = mapping::make_deref(defs1);
  const auto deref2 = mapping::make_deref(defs2);

  auto intf = preamble(s, typedefs);
  if (s.with_fundefs) make_ocaml_validate_intf(s.with_create, intf, deref1, defs1);
  auto impl = preamble(s, typedefs);
  if (s.with_fundefs) make_ocaml_validate_impl(s.with_create, origins, impl, deref2, defs2);
  // Both texts are complete before this call, so an exception while loading, mapping or generating
  // comes before the output step.
  ox_emit::write_ocaml(s.output_base, intf, impl);
}

}  // namespace ormelgen_emit::ov_emit

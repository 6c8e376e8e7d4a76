// The JSON writers' code for record fields: each field's key line is the OCaml literal of its
// JSON text, however the name is spelled.
#include "ormelgen_emit/json/oj_emit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ormel/quote.h"
#include "ormel/util.h"

namespace {

namespace oj = ormelgen_emit::oj_emit;
namespace ocaml = ormelgen_emit::ocaml;

// The writer of the one record of the schema.
std::string record_writer(const std::string& schema) {
  ormel::util::load_options options;
  options.annot_schema = ocaml::annot_schema_of_target(ocaml::target::Json);
  options.pos_fname = "s.ormel";
  const ocaml::module_groups groups{{false, ormel::util::load_string(schema, options).first.body}};
  const auto defs =
      ormelgen_emit::oj_mapping::defs_of_ormel_modules(groups, ocaml::target::Json, {});
  oj::json_settings p;
  p.deref = ormelgen_emit::mapping::make_deref(defs);
  ormelgen_emit::code_text out;
  oj::write_writer(out, p, *defs.front().second.front().value);
  return std::string(out.view());
}

TEST(OjEmitWriter, FieldKeysAreTheLiteralsOfTheirJsonText) {
  // Schema spelling of the name, then the name itself.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"plain_Name-1.x", "plain_Name-1.x"},
      {"", ""},
      {"two words", "two words"},
      {R"(q\"q)", "q\"q"},
      {R"(b\\s)", "b\\s"},
      {R"(t\tn\n)", "t\tn\n"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\x7F", "\x7F"},
  };
  for (const auto& [spelled, name] : names) {
    const auto text = record_writer("type r = { a <json name=\"" + spelled + "\"> : int }\n");
    const auto key =
        "Buffer.add_string ob " + ormel::quote(ormel::json_string_literal(name) + ":") + ";\n";
    EXPECT_NE(text.find("\n  " + key), std::string::npos) << spelled << "\n" << text;
  }
}

}  // namespace

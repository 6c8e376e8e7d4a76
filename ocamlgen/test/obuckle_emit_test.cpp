// The codecs of -bs: each half refuses on its own what would not compile, so that neither
// relies on the other running first.
#include "ormelgen_emit/obuckle_emit.h"

#include <gtest/gtest.h>

#include "failure_message.h"
#include "ormel/util.h"

namespace {

namespace bs = ormelgen_emit::obuckle_emit;
namespace ocaml = ormelgen_emit::ocaml;
namespace mp = ormelgen_emit::mapping;

// The mapped definitions of a schema, expanded as the driver expands them.
std::vector<bs::jdef_group> map_schema(const std::string& schema) {
  ormel::util::load_options options;
  options.annot_schema = bs::annot_schema();
  options.inherit_fields = true;
  options.inherit_variants = true;
  options.pos_fname = "s.ormel";
  const auto body = ormel::util::load_string(schema, options).first.body;
  const auto expanded = ormel::expand::expand_module_body(body, "_", true, false).first;
  return ormelgen_emit::oj_mapping::defs_of_ormel_modules({{true, expanded}},
                                                          ocaml::target::Bucklescript);
}

TEST(ObuckleEmit, EachHalfRefusesWhatWouldNotCompile) {
  struct row {
    const char* what;
    const char* schema;
    std::string message;
  };
  const std::string wrapped_key =
      "The keys of a list with <json repr=\"object\"> cannot have an OCaml wrap in -bs mode: "
      "the codec runtime reads and writes them as plain strings";
  const std::string inline_record =
      "Cannot read or write a variant whose argument is an inline record in -bs mode (not "
      "supported by OCaml); use a named record type instead";
  const row rows[] = {
      {"wrapped key",
       R"(type t = (string wrap <ocaml module="K"> * int) list <json repr="object">)", wrapped_key},
      {"wrapped key behind an alias",
       "type k = string wrap <ocaml module=\"K\">\n"
       "type t = (k * int) list <json repr=\"object\">",
       wrapped_key},
      {"wrapped key under an OCaml array",
       R"(type t = (string wrap <ocaml module="K"> * int) list <ocaml repr="array"> <json repr="object">)",
       wrapped_key},
      {"inline record", R"(type t = [ A of { x : int } ] <ocaml repr="classic">)", inline_record},
      {"key wrapped without an OCaml wrap",
       R"(type t = (string wrap * int) list <json repr="object">)", "no failure"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const auto groups = map_schema(r.schema);
    const bs::bs_settings p{mp::make_deref(groups)};
    // The first failure of one half over every definition, expanded ones included.
    const auto half = [&](auto make_codec) {
      return ormelgen_test::failure_of([&] {
        for (const auto& d : groups.front().second)
          if (d.value) make_codec(std::nullopt, p, *d.value);
      });
    };
    EXPECT_EQ(half(bs::make_reader), r.message);
    EXPECT_EQ(half(bs::make_writer), r.message);
  }
}

}  // namespace

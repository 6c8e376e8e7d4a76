// The codecs of -bs: each half refuses on its own what would not compile, so that neither
// relies on the other running first.
#include "ormelgen_emit/bucklescript/obuckle_emit.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "failure_message.h"
#include "ormel/util.h"
#include "ormelgen_emit/json/oj_emit.h"

namespace {

namespace bs = ormelgen_emit::obuckle_emit;
namespace ocaml = ormelgen_emit::ocaml;
namespace mp = ormelgen_emit::mapping;

// The mapped definitions of a schema, expanded as the driver expands them.
std::vector<bs::jdef_group> map_schema(const std::string& schema,
                                       ocaml::target t = ocaml::target::Bucklescript) {
  ormel::util::load_options options;
  options.annot_schema =
      t == ocaml::target::Json ? ormelgen_emit::oj_emit::annot_schema() : bs::annot_schema();
  options.inherit_fields = true;
  options.inherit_variants = true;
  options.pos_fname = "s.ormel";
  const auto body = ormel::util::load_string(schema, options).first.body;
  const auto [expanded, origins] = ormel::expand::expand_module_body(body, "_", true, false);
  return ormelgen_emit::oj_mapping::defs_of_ormel_modules({{true, expanded}}, t, origins);
}

// The first failure of one half over every definition of a schema, expanded ones included.
template <class WriteCodec>
std::string half_failure(const std::vector<bs::jdef_group>& groups, WriteCodec write_codec) {
  const bs::bs_settings p{mp::make_deref(groups)};
  return ormelgen_test::failure_of([&] {
    ormelgen_emit::code_text out;
    for (const auto& d : groups.front().second)
      if (d.value) write_codec(out, std::nullopt, p, *d.value);
  });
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
  const std::string empty_sum =
      "An empty sum cannot be read or written in -bs mode: its OCaml type (type t = |) needs "
      "OCaml 4.07, and BuckleScript is OCaml 4.06";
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
      {"empty classic sum", R"(type t = [ ] <ocaml repr="classic">)", empty_sum},
      {"empty polymorphic sum", "type t = [ ]", empty_sum},
      {"JSON name not UTF-8", "type t = { x <json name=\"caf\xe9\"> : int }",
       "The JSON name \"caf\\233\" is not UTF-8 text, which -bs mode needs: BuckleScript "
       "strings are Unicode text"},
      {"key wrapped without an OCaml wrap",
       R"(type t = (string wrap * int) list <json repr="object">)", "no failure"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const auto groups = map_schema(r.schema);
    EXPECT_EQ(half_failure(groups, bs::write_reader), r.message);
    EXPECT_EQ(half_failure(groups, bs::write_writer), r.message);
  }
}

// The codec runtime reads a null member of an optional field or one with a default as a
// missing one: refused where that null was written for another value, accepted where null
// comes back as the value it was written for.
TEST(ObuckleEmit, RefusesFieldsWhoseNullReadsBackAsAnotherValue) {
  const std::string optional =
      "This optional field cannot be read or written in -bs mode: the value of its option can "
      "be null in JSON (unit, abstract, nullable, or a name for one), and the codec runtime "
      "reads a null member as a missing one, so Some of a null value would be read back as None";
  const auto with_default = [](std::string_view value) {
    return fmt::format(
        "This field cannot be read or written in -bs mode: its value can be null in JSON (unit, "
        "abstract, nullable, or a name for one), and the codec runtime reads a null member as a "
        "missing one, so null would be read back as the default {}",
        value);
  };
  const std::pair<const char*, std::string> rows[] = {
      {"type t = { ?o : int nullable option }", optional},
      {"type t = { ?u : unit option }", optional},
      {"type n = int nullable wrap\ntype t = { ?o : n option }", optional},
      {"type 'a id = 'a\ntype t = { ?o : unit id option }", optional},
      // A name for abstract is any JSON value: its codecs are the program's. One that names
      // its module is that module's type, whose JSON the schema does not tell.
      {"type j = abstract\ntype t = { ?a : j option }", optional},
      {"type j = abstract\ntype j2 = j\ntype t = { ?a : j2 option }", optional},
      {"type j = abstract\ntype t = { ?a : j wrap option }", optional},
      {"type j = abstract\ntype 'a r = { ?o : 'a option }\ntype t = j r", optional},
      {"type j = abstract\ntype 'a id = 'a\ntype t = { ?o : j id option }", optional},
      {"type j = abstract\ntype t = { ~d <ocaml default=\"`Int 1\"> : j }", with_default("`Int 1")},
      {"type m <ocaml module=\"M\"> = abstract\ntype t = { ?a : m option }", "no failure"},
      // Expansion gives each application its own copy of the record.
      {"type 'a r = { ?o : 'a option }\ntype t = unit r", optional},
      {"type 'a r = { ?o : 'a option }\ntype t = int r", "no failure"},
      {"type t = { ?o : int nullable }", "no failure"},
      {"type t = { ?o : int option option }", "no failure"},
      {R"(type t = { ~d <ocaml default="Some 7"> : int nullable })", with_default("Some 7")},
      {"type t = { ~d : int nullable }", "no failure"},
      {R"(type t = { ~d <ocaml default="None"> : int nullable })", "no failure"},
      {R"s(type t = { ~d <ocaml default="(None)"> : int nullable })s", with_default("(None)")},
      {"type t = { ~u : unit }", "no failure"},
      {R"(type t = { ~u <ocaml default="ignore 0"> : unit })", with_default("ignore 0")},
      {R"s(type t = { ~u <ocaml default="()"> : unit wrap })s", "no failure"},
      {R"s(type t = { ~u <ocaml default="U.wrap ()"> : unit wrap <ocaml module="U"> })s",
       with_default("U.wrap ()")},
      {"type n = int nullable\ntype t = { ~d : n }", "no failure"},
      {"type t = { ~o : int nullable option }", "no failure"},
      {"type t = { r : int nullable; u : unit }", "no failure"},
  };
  for (const auto& [schema, message] : rows) {
    SCOPED_TRACE(schema);
    const auto groups = map_schema(schema);
    EXPECT_EQ(half_failure(groups, bs::write_reader), message);
    EXPECT_EQ(half_failure(groups, bs::write_writer), message);
  }
}

// bsc reads the bytes of "..." as one character each, and {js|...|js} as UTF-8.
TEST(ObuckleEmit, JsonNamesAreLiteralsOfTheSameTextForBothCompilers) {
  const std::pair<std::string, std::string> rows[] = {
      {"x", R"("x")"},
      {"", R"("")"},
      {"full \"name\"\t\\", R"("full \"name\"\t\\")"},
      {"\xc3\xa9", "{js|\xc3\xa9|js}"},
      {"Caf\xc3\xa9", "(\"Caf\" ^ {js|\xc3\xa9|js})"},
      {"na\xc3\xafve \"q\"", "(\"na\" ^ {js|\xc3\xaf|js} ^ \"ve \\\"q\\\"\")"},
      {"\xe2\x82\xac\xf0\x9f\x98\x80|js}", "({js|\xe2\x82\xac\xf0\x9f\x98\x80|js} ^ \"|js}\")"},
  };
  for (const auto& [name, literal] : rows) EXPECT_EQ(bs::json_name_literal({}, name), literal);
  // Bytes that are no UTF-8: a stray continuation, a cut sequence, an overlong form, a
  // surrogate, a code point past U+10FFFF.
  for (const std::string name : {"\x80", "\xc3", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80",
                                 "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80"})
    EXPECT_NE(ormelgen_test::failure_of([&] { bs::json_name_literal({}, name); }), "no failure")
        << name;
}

// The codecs of a group are made with names dereferenced through the tops of the bodies of
// the groups written so far, each group's mapping dropped once written: every definition's
// codecs, and their failures, must read as over the whole bodies, in -j and in -bs.
TEST(JsonCodecs, TopsOfBodiesGiveWhatWholeBodiesGive) {
  namespace oj = ormelgen_emit::oj_emit;
  const std::string schema =
      "type pair = (string * int)\ntype key = string wrap\ntype kv = (key * int list)\n"
      "type maybe = string option\ntype ints = int list\ntype s = [ A | B of int ]\n"
      "type q = { ?o : maybe; ~n : string nullable; ~i : ints }\ntype 'a id = 'a\n"
      "type m = pair list <json repr=\"object\">\n"
      "type r = { ~a : ints; ?b : maybe; ~c : m; x : kv list <json repr=\"object\">; "
      "?d : int option id; ~e : s list; y : (q * pair) list; ~z : pair id list }\n"
      "type bad_key = (int * string) list <json repr=\"object\">\n"
      "type not_pair = q list <json repr=\"object\">\ntype no_default = { ~v : q }\n"
      "type not_option = { ?w : ints }";
  for (const auto t : {ocaml::target::Json, ocaml::target::Bucklescript}) {
    const auto groups = map_schema(schema, t);
    const auto tops = std::make_shared<mp::deref_table<bs::reprs>>();
    mp::add_tops(*tops, groups.front().second);
    const auto codecs = [&](const mp::deref_fn<bs::reprs>& deref, const bs::jmapping& x) {
      ormelgen_emit::code_text text;
      const auto failure = ormelgen_test::failure_of([&] {
        if (t == ocaml::target::Json) {
          const oj::json_settings p{deref, false, std::nullopt, false, std::nullopt};
          oj::write_writer(text, p, x);
          oj::write_reader(text, p, {}, x);
        } else {
          const bs::bs_settings p{deref};
          bs::write_writer(text, {}, p, x);
          bs::write_reader(text, {}, p, x);
        }
      });
      return std::string(text.view()) + "|" + failure;
    };
    for (const auto& d : groups.front().second) {
      if (!d.value) continue;
      EXPECT_EQ(codecs(mp::deref_over<bs::reprs>(tops), *d.value),
                codecs(mp::make_deref(groups), *d.value))
          << d.name;
    }
  }
}

}  // namespace

// The JSON view of schemas: what each annotation sets on its node, under both JSON targets,
// and the located errors with the order in which several are reported.
#include "ormelgen_emit/json/oj_mapping.h"

#include <gtest/gtest.h>

#include "ormel/failure.h"
#include "ormel/util.h"

namespace {

namespace mp = ormelgen_emit::mapping;
namespace oj = ormelgen_emit::oj_mapping;
namespace ocaml = ormelgen_emit::ocaml;
namespace json = ormel::json;
namespace repr = ocaml::repr;
using ocaml::target;
using oj::reprs;

// Puts the whole module in a single group whose flag is false, so nothing is sorted and the
// definitions keep their source order; `body` and the indexed checks below rely on that. The
// target picks the annotation schema used in loading, and `s.ormel` is the file name that the
// located messages then show.
ocaml::module_groups load(const std::string& schema, target t = target::Json) {
  ormel::util::load_options options;
  options.annot_schema = ocaml::annot_schema_of_target(t);
  options.inherit_fields = true;
  options.inherit_variants = true;
  options.pos_fname = "s.ormel";
  return {{false, ormel::util::load_string(schema, options).first.body}};
}

// Loads and maps with the same target. A caller finds the definitions in `front().second`, since
// `load` makes exactly one group.
std::vector<oj::jdef_group> map_schema(const std::string& schema, target t = target::Json) {
  return oj::defs_of_ormel_modules(load(schema, t), t, {});
}

// The body of the last definition.
oj::jptr body(const std::string& schema, target t = target::Json) {
  // The return copies the pointer out of the groups, which are temporaries and are gone at the end
  // of this statement.
  return map_schema(schema, t).front().second.back().value;
}

// Returns a reference into the node, so a caller first keeps the pointer in a variable such as
// `s_ptr`. For a node of another kind `std::get` throws, which fails the test at that point.
template <class N>
const N& as(const oj::jptr& m) {
  return std::get<N>(m->base());
}
// Refuses temporaries, whose node would not outlive the reference.
template <class N>
const N& as(oj::jptr&&) = delete;

// The full message of the generation failure, location included.
std::string error_of(const std::string& schema) {
  // A schema failure gives its bare message, while another standard exception is marked with
  // `other: `. An expected message therefore cannot be matched by an exception of the wrong type,
  // and `no failure` shows that the mapping went through.
  try {
    map_schema(schema);
  } catch (const ormel::Failure& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
  return "no failure";
}

// Each variant takes its names from a different place. A has one name per side: `Aa` in OCaml and
// `a` in JSON. B has neither, so both fall back to `B`. For C the `ocaml_json` name `Cj` wins over
// the `ocaml` name `Co`, and its JSON name stays `C`, because only a `json` annotation changes
// that one.
TEST(OjMapping, SumAnnotations) {
  const auto s_ptr = body(R"(type t = [
  A <json name="a"> <ocaml name="Aa">
| B <doc text="the b"> of int
| C <ocaml_json name="Cj"> <ocaml name="Co">
] <ocaml repr="classic"> <json open_enum="false" adapter.ocaml="M">)");
  const auto& s = as<mp::Sum<reprs>>(s_ptr);
  EXPECT_EQ(mp::get<repr::Sum>(s.ocaml_repr).kind, ocaml::ocaml_sum::Classic);
  const auto& js = mp::get<json::repr::Sum>(s.target_repr).sum;
  EXPECT_FALSE(js.json_open_enum);
  // The short form `adapter.ocaml="M"` names a module, and the two functions are derived from it:
  // `M.normalize` and `M.restore`.
  EXPECT_EQ(js.json_sum_adapter.ocaml_adapter,
            (std::pair<std::string, std::string>{"M.normalize", "M.restore"}));
  // An assertion, not an expectation: the loop below indexes the variants by the expected
  // positions and would read past the end of a shorter list.
  ASSERT_EQ(s.variants.size(), 3u);
  const std::vector<std::tuple<std::string, std::string, std::string, bool>> expected = {
      {"A", "Aa", "a", false}, {"B", "B", "B", true}, {"C", "Cj", "C", false}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [cons, ocaml_cons, json_cons, has_arg] = expected[i];
    const auto& v = s.variants[i];
    EXPECT_EQ(v.cons, cons);
    EXPECT_EQ(mp::get<repr::Variant>(v.ocaml_repr).variant.cons, ocaml_cons);
    EXPECT_EQ(mp::get<json::repr::Variant>(v.target_repr).variant.json_cons, json_cons);
    EXPECT_EQ(v.arg != nullptr, has_arg);
  }
  EXPECT_TRUE(mp::get<repr::Variant>(s.variants[1].ocaml_repr).variant.doc);
  const auto plain = body("type t = [ A ]");
  EXPECT_EQ(mp::get<repr::Sum>(as<mp::Sum<reprs>>(plain).ocaml_repr).kind, ocaml::ocaml_sum::Poly);
  // The two annotations disagree on purpose. If `ocaml_json` were ignored, the kind would be
  // Classic; Poly shows that the more specific section wins.
  const auto ojson_ptr = body("type t = [ A ] <ocaml_json repr=\"poly\"> <ocaml repr=\"classic\">");
  const auto& ojson = as<mp::Sum<reprs>>(ojson_ptr);
  EXPECT_EQ(mp::get<repr::Sum>(ojson.ocaml_repr).kind, ocaml::ocaml_sum::Poly);
}

// The prefix `p_` goes only to fields without an OCaml name of their own: x and y become `p_x` and
// `p_y`, while `zz` and `a` are taken as written. JSON names never get the prefix, so y stays `y`,
// and w stays `w` although its OCaml name is `a`. The `?` field gets the default `None` and is
// unwrapped; the `~` field keeps its written default `3` and is not.
TEST(OjMapping, RecordAndFieldAnnotations) {
  const auto r_ptr = body(R"(type t = {
  ?x : int option;
  ~y <ocaml default="3"> <ocaml mutable> : int;
  z <ocaml name="zz"> <json name="Z"> : string;
  w <ocaml_json name="a"> <ocaml name="b"> : bool;
} <ocaml field_prefix="p_"> <json keep_nulls adapter.to_ocaml="f" adapter.from_ocaml="g">)");
  const auto& r = as<mp::Record<reprs>>(r_ptr);
  EXPECT_EQ(mp::get<repr::Record>(r.ocaml_repr).kind, ocaml::ocaml_record::Record);
  const auto& jr = mp::get<json::repr::Record>(r.target_repr).record;
  EXPECT_TRUE(jr.json_keep_nulls);
  // Functions given one by one may be whole expressions, so they are put in parentheses, unlike
  // the names derived from a module in the sum test.
  EXPECT_EQ(jr.json_record_adapter.ocaml_adapter,
            (std::pair<std::string, std::string>{"(f)", "(g)"}));
  // (OCaml name, default, mutable, JSON name, unwrapped)
  const std::vector<std::tuple<std::string, std::optional<std::string>, bool, std::string, bool>>
      expected = {{"p_x", "None", false, "x", true},
                  {"p_y", "3", true, "y", false},
                  {"zz", std::nullopt, false, "Z", false},
                  {"a", std::nullopt, false, "w", false}};
  ASSERT_EQ(r.fields.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [fname, default_value, is_mutable, json_fname, unwrapped] = expected[i];
    const auto& f = r.fields[i];
    const auto& of = mp::get<repr::Field>(f.ocaml_repr).field;
    const auto& jf = mp::get<json::repr::Field>(f.target_repr).field;
    EXPECT_EQ(of.fname, fname);
    EXPECT_EQ(std::optional<std::string>(of.default_), default_value);
    EXPECT_EQ(of.mutable_, is_mutable);
    EXPECT_EQ(jf.json_fname, json_fname);
    EXPECT_EQ(jf.json_unwrapped, unwrapped);
  }
  // An object is still a Record node in the mapping; only the kind in its OCaml repr tells the two
  // apart.
  const auto object_ptr = body("type t = { a : int } <ocaml repr=\"object\">");
  const auto& object = as<mp::Record<reprs>>(object_ptr);
  EXPECT_EQ(mp::get<repr::Record>(object.ocaml_repr).kind, ocaml::ocaml_record::Object);
}

// The cells are checked by position, counted from 0, so a new cell in the middle of the schema
// shifts the index in every check after it. One tuple covers the scalars, lists, wraps and cell
// defaults in a single mapping.
TEST(OjMapping, ScalarListWrapAndCellAnnotations) {
  const auto tuple_ptr = body(R"(type 'a t = (
  int <ocaml repr="char">
* int <ocaml_json repr="int64"> <ocaml repr="int32">
* float <json precision="3">
* float <json repr="int" precision="x">
* float
* (string * int) list <json repr="object"> <ocaml repr="array">
* int list
* int wrap <ocaml module="W">
* int wrap
* <ocaml default="`Null"> : abstract
* unit * bool * string * int option * int nullable * 'a
))");
  const auto& tuple = as<mp::Tuple<reprs>>(tuple_ptr);
  // The written return type matters: without it the lambda would return a copy of the pointer, and
  // `as` refuses temporaries.
  const auto cell = [&](std::size_t i) -> const oj::jptr& { return tuple.cells.at(i).value; };
  const auto int_kind = [&](std::size_t i) {
    return mp::get<repr::Int>(as<mp::Int<reprs>>(cell(i)).ocaml_repr).kind;
  };
  const auto json_float = [&](std::size_t i) {
    return mp::get<json::repr::Float>(as<mp::Float<reprs>>(cell(i)).target_repr).repr;
  };
  EXPECT_EQ(int_kind(0), ocaml::ocaml_int::Char);
  // Int64 comes from `ocaml_json`, although the same cell also asks for `int32` under `ocaml`.
  EXPECT_EQ(int_kind(1), ocaml::ocaml_int::Int64);
  EXPECT_EQ(json_float(2), json::json_float(json::Float{3}));
  // With `repr="int"` the precision is not used, so the unreadable `x` raises no error here. The
  // same value on a float without that repr is one of the located errors below.
  EXPECT_EQ(json_float(3), json::json_float(json::Int{}));
  EXPECT_EQ(json_float(4), json::json_float(json::Float{}));
  const auto& assoc = as<mp::List<reprs>>(cell(5));
  // The two sides are chosen separately: this list is an array in OCaml and an object in JSON. The
  // plain list in the next cell shows the defaults, List and Array.
  EXPECT_EQ(mp::get<repr::List>(assoc.ocaml_repr).kind, ocaml::ocaml_list::Array);
  EXPECT_EQ(mp::get<json::repr::List>(assoc.target_repr).repr, json::json_list::Object);
  const auto& plain = as<mp::List<reprs>>(cell(6));
  EXPECT_EQ(mp::get<repr::List>(plain.ocaml_repr).kind, ocaml::ocaml_list::List);
  EXPECT_EQ(mp::get<json::repr::List>(plain.target_repr).repr, json::json_list::Array);
  // One module name gives all three parts, the type and both functions. The next cell has no
  // annotation and so no conversion at all.
  EXPECT_EQ(mp::get<repr::Wrap>(as<mp::Wrap<reprs>>(cell(7)).ocaml_repr).wrap,
            (ocaml::ocaml_wrap{"W.t", "W.wrap", "W.unwrap"}));
  EXPECT_FALSE(mp::get<repr::Wrap>(as<mp::Wrap<reprs>>(cell(8)).ocaml_repr).wrap);
  EXPECT_TRUE(std::holds_alternative<mp::Abstract<reprs>>(cell(9)->base()));
  // The default is written before the colon, so it belongs to the cell and not to the abstract
  // type inside. Cell 0 has none, and its default is empty.
  EXPECT_EQ(std::optional<std::string>(mp::get<repr::Cell>(tuple.cells[9].ocaml_repr).field.default_),
            "`Null");
  EXPECT_FALSE(mp::get<repr::Cell>(tuple.cells[0].ocaml_repr).field.default_);
  EXPECT_TRUE(std::holds_alternative<mp::Unit<reprs>>(cell(10)->base()));
  EXPECT_TRUE(std::holds_alternative<mp::Bool<reprs>>(cell(11)->base()));
  EXPECT_TRUE(std::holds_alternative<mp::String<reprs>>(cell(12)->base()));
  EXPECT_TRUE(std::holds_alternative<mp::Option<reprs>>(cell(13)->base()));
  EXPECT_TRUE(std::holds_alternative<mp::Nullable<reprs>>(cell(14)->base()));
  EXPECT_TRUE(std::holds_alternative<mp::Tvar<reprs>>(cell(15)->base()));
}

TEST(OjMapping, DefinitionsGroupsAndTargets) {
  const auto groups = map_schema(R"(
type raw = abstract
type ext <ocaml module="M"> = abstract
type 'a box = 'a list
type uses = int box
)");
  ASSERT_EQ(groups.size(), 1u);
  const auto& defs = groups.front().second;
  // An abstract definition without a module has no body to map, so its value is null and must be
  // tested before use. Naming a module turns the same body into an External node.
  EXPECT_FALSE(defs[0].value);
  EXPECT_TRUE(std::holds_alternative<mp::External<reprs>>(defs[1].value->base()));
  EXPECT_EQ(defs[2].params, std::vector<std::string>{"a"});
  const auto& name = as<mp::Name<reprs>>(defs[3].value);
  EXPECT_EQ(name.name, "box");
  // The reference to `box` keeps its name and its mapped argument but has no JSON repr of its own.
  EXPECT_FALSE(name.target_repr);
  EXPECT_EQ(as<mp::Int<reprs>>(name.args.at(0)).loc.lnum, 5);

  // Definition-level lookups follow the target; expression-level ones read "ocaml_json".
  const std::string bs = R"(type ext <ocaml_bs module="B"> <ocaml module="O"> = abstract
type r = { f <ocaml name="b"> : int })";
  // `auto` copies the definitions out of the temporary groups; a reference here would be left
  // dangling. Under Bucklescript the external reads `ocaml_bs` and gets `B`, while the JSON run
  // below passes over that section and gets `O`.
  const auto bs_defs = map_schema(bs, target::Bucklescript).front().second;
  EXPECT_EQ(mp::get<repr::External>(as<mp::External<reprs>>(bs_defs[0].value).ocaml_repr)
                .functions_module,
            "B");
  EXPECT_EQ(mp::get<repr::Field>(as<mp::Record<reprs>>(bs_defs[1].value).fields[0].ocaml_repr)
                .field.fname,
            "b");
  const auto json_defs = map_schema(bs).front().second;
  EXPECT_EQ(mp::get<repr::External>(as<mp::External<reprs>>(json_defs[0].value).ocaml_repr)
                .functions_module,
            "O");

  // No groups is valid input and gives no groups back. The target is checked even then, as the
  // loop below shows with equally empty input.
  EXPECT_TRUE(oj::defs_of_ormel_modules({}, target::Json, {}).empty());
  for (const auto t : {target::Default, target::Biniou, target::Validate}) {
    try {
      oj::defs_of_ormel_modules({}, t, {});
      // Reached only when the call returns normally. It records the failure and lets the loop go
      // on to the other targets.
      ADD_FAILURE() << "no failure";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "target must be json or bucklescript");
    }
  }
}

// Each case: the schema and the whole message, location included.
TEST(OjMapping, LocatedErrors) {
  // Columns count from 0 and the end is exclusive: in the record whose second field repeats `a`,
  // that field starts at column 20 and ends before 43. An open enum needs exactly one variant with
  // an argument, and the type must be written as `string` itself; the alias `s` is refused even
  // though it is defined as string. A default is accepted on a `~` field but is superfluous on a
  // `?` field, where `None` is already implied.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"type t = int shared",
       "File \"s.ormel\", line 1, characters 8-19:\nSharing is not supported by the JSON "
       "interface"},
      {"type t = { a : (int shared) list }",
       "File \"s.ormel\", line 1, characters 16-26:\n"
       "Sharing is not supported by the JSON interface"},
      {"type t = [ A | B ] <json open_enum>",
       "File \"s.ormel\", line 1, characters 9-35:\nMissing catch-all case of the form `| Other "
       "of string`, required by <json open_enum>."},
      {"type t = [ A | Other of string | C of int ] <json open_enum>",
       "File \"s.ormel\", line 1, characters 9-60:\nMultiple variants have arguments, which "
       "doesn't make sense when combined with <json open_enum>."},
      {"type t = [ A | Other of int ] <json open_enum>",
       "File \"s.ormel\", line 1, characters 23-27:\nThe argument of this variant must be of type "
       "string as imposed by <json open_enum>."},
      {"type s = string\ntype t = [ A | Other of s ] <json open_enum>",
       "File \"s.ormel\", line 2, characters 23-25:\nThe argument of this variant must be of type "
       "string as imposed by <json open_enum>."},
      {"type t = [ A <json name=\"B\"> | B ]",
       "File \"s.ormel\", line 1, characters 31-32:\nThe JSON name \"B\" is already used by "
       "another variant of this sum"},
      {"type t = [ A of int | B <json name=\"A\"> ]",
       "File \"s.ormel\", line 1, characters 22-39:\nThe JSON name \"A\" is already used by "
       "another variant of this sum"},
      {"type t = { a : int; b <json name=\"a\"> : int }",
       "File \"s.ormel\", line 1, characters 20-43:\nThe JSON name \"a\" is already used by "
       "another field of this record"},
      {"type t = { a : int; ~b <ocaml default=\"1\"> : int; ?c <ocaml default=\"1\"> : int option "
       "}",
       "File \"s.ormel\", line 1, characters 50-85:\nSuperfluous default OCaml value"},
      {"type t = float <json precision=\"x\">",
       "File \"s.ormel\", line 1, characters 21-34:\nInvalid annotation <json precision=\"x\">"},
      // The first error in reading order wins: a variant's argument before its sum's checks,
      // the field analysis before the field's type, the sum's own annotations before variants.
      {"type t = [ A | B of int shared | C of int ] <json open_enum>",
       "File \"s.ormel\", line 1, characters 19-30:\n"
       "Sharing is not supported by the JSON interface"},
      {"type t = [ A | A2 <json name=\"A\"> | Other of int ] <json open_enum>",
       "File \"s.ormel\", line 1, characters 15-33:\nThe JSON name \"A\" is already used by "
       "another variant of this sum"},
      // Of several repeated names, the item that repeats one first in writing order fails,
      // whichever name sorts first.
      {"type t = { a : int; b <json name=\"c\"> : int; c : int; d <json name=\"a\"> : int }",
       "File \"s.ormel\", line 1, characters 45-52:\nThe JSON name \"c\" is already used by "
       "another field of this record"},
      {"type t = { b : int; a <json name=\"b\"> : int; c <json name=\"b\"> : int }",
       "File \"s.ormel\", line 1, characters 20-43:\nThe JSON name \"b\" is already used by "
       "another field of this record"},
      {"type t = [ Z | Y <json name=\"Z\"> | A | B <json name=\"A\"> ]",
       "File \"s.ormel\", line 1, characters 15-32:\nThe JSON name \"Z\" is already used by "
       "another variant of this sum"},
      {"type t = { a <ocaml default=\"1\"> : int shared }",
       "File \"s.ormel\", line 1, characters 11-45:\nSuperfluous default OCaml value"},
      {"type t = [ A of int shared ] <ocaml repr=\"bad\">",
       "File \"s.ormel\", line 1, characters 36-46:\nInvalid annotation <ocaml repr=\"bad\">"},
  };
  // The schema is printed with a mismatch, because the line number is the same for every case.
  for (const auto& [schema, message] : cases) EXPECT_EQ(error_of(schema), message) << schema;
}

// The catch-all of an open enum is written and read without its name, so it may share one.
TEST(OjMapping, OpenEnumCatchAllNameIsFree) {
  // If the catch-all took part in the check for repeated names, `body` would throw here, since
  // both variants have the JSON name `A`.
  const auto s_ptr = body("type t = [ A | Other <json name=\"A\"> of string ] <json open_enum>");
  const auto& s = as<mp::Sum<reprs>>(s_ptr);
  EXPECT_TRUE(mp::get<json::repr::Sum>(s.target_repr).sum.json_open_enum);
  // Without `open_enum` the limit of one variant with an argument does not apply.
  EXPECT_EQ(error_of("type t = [ A | B of int | C of bool ]"), "no failure");
}

}  // namespace

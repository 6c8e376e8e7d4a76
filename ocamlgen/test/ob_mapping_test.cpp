// The Biniou mapping: which OCaml and Biniou representations each node gets, where the
// annotations are looked up, and what it refuses.
#include "ormelgen_emit/biniou/ob_mapping.h"

#include <gtest/gtest.h>

#include "ormel/failure.h"
#include "ormel/util.h"
#include "ormelgen_emit/biniou/hash_clash_check.h"

namespace {

namespace mp = ormelgen_emit::mapping;
namespace ob = ormelgen_emit::ob_mapping;
namespace ocaml = ormelgen_emit::ocaml;
namespace biniou = ormelgen_emit::biniou;
using ob::reprs;

// Runs the whole path from schema text to mapped definitions, so a Failure seen by a test may come
// from loading the text as well as from mapping it.
std::vector<ob::bdef> map_schema(const std::string& schema) {
  return ob::defs_of_ormel_module(ormel::util::load_string(schema).first.body, {});
}

// The reference points into `defs`, which must outlive it. An unknown name throws, so a misspelt
// name in a test is reported by name rather than read as a null.
const ob::bdef& find(const std::vector<ob::bdef>& defs, const std::string& name) {
  for (const auto& d : defs) {
    if (d.name == name) return d;
  }
  throw std::runtime_error("no definition " + name);
}

// The definition must have a body, since its value is dereferenced without a check; a node of
// another kind makes std::get throw. As with `find`, the result lives only as long as `defs`.
template <class Node>
const Node& value_of(const std::vector<ob::bdef>& defs, const std::string& name) {
  return std::get<Node>(find(defs, name).value->base());
}

TEST(ObMapping, ScalarAndListRepresentations) {
  const auto defs = map_schema(R"(
type i = int
type u = int <biniou repr="uvint">
type c = int <ocaml repr="char"> <biniou repr="int8">
type i64 = int <ocaml repr="int32"> <ocaml_biniou repr="int64"> <biniou repr="int64">
type f = float
type f32 = float <biniou repr="float32">
type l = string list
type t = string list <ocaml repr="array"> <biniou repr="table">
)");
  // The OCaml and Biniou sides are chosen apart from each other: a plain int is Int and Svint, and
  // the uvint annotation changes the Biniou side alone.
  const std::vector<std::tuple<std::string, ocaml::ocaml_int, biniou::biniou_int>> ints = {
      {"i", ocaml::ocaml_int::Int, biniou::biniou_int::Svint},
      {"u", ocaml::ocaml_int::Int, biniou::biniou_int::Uvint},
      {"c", ocaml::ocaml_int::Char, biniou::biniou_int::Int8},
      // "ocaml_biniou" is searched before "ocaml".
      {"i64", ocaml::ocaml_int::Int64, biniou::biniou_int::Int64},
  };
  for (const auto& [name, ocaml_kind, biniou_kind] : ints) {
    const auto& node = value_of<mp::Int<reprs>>(defs, name);
    EXPECT_EQ(mp::get<ocaml::repr::Int>(node.ocaml_repr).kind, ocaml_kind) << name;
    EXPECT_EQ(mp::get<biniou::repr::Int>(node.target_repr).kind, biniou_kind) << name;
  }
  // Without an annotation a float takes the 64-bit form; the 32-bit one has to be asked for.
  EXPECT_EQ(mp::get<biniou::repr::Float>(value_of<mp::Float<reprs>>(defs, "f").target_repr).kind,
            biniou::biniou_float::Float64);
  EXPECT_EQ(
      mp::get<biniou::repr::Float>(value_of<mp::Float<reprs>>(defs, "f32").target_repr).kind,
      biniou::biniou_float::Float32);
  // The defaults differ by side: a list in OCaml, an array in Biniou. The two enumerations both
  // have an Array, so the side being read matters.
  const auto& l = value_of<mp::List<reprs>>(defs, "l");
  EXPECT_EQ(mp::get<ocaml::repr::List>(l.ocaml_repr).kind, ocaml::ocaml_list::List);
  EXPECT_EQ(mp::get<biniou::repr::List>(l.target_repr).kind, biniou::biniou_list::Array);
  // The table form is accepted by the mapping even though the elements are strings and not
  // records.
  const auto& t = value_of<mp::List<reprs>>(defs, "t");
  EXPECT_EQ(mp::get<ocaml::repr::List>(t.ocaml_repr).kind, ocaml::ocaml_list::Array);
  EXPECT_EQ(mp::get<biniou::repr::List>(t.target_repr).kind, biniou::biniou_list::Table);
}

TEST(ObMapping, FieldsCellsAndVariants) {
  const auto defs = map_schema(R"(
type r = {
  a : int;
  ?b : int option;
  ~c : int;
  ~d <ocaml default="3"> : int;
  e <ocaml name="z"> : int;
} <ocaml field_prefix="p_">
type tup = (int * <ocaml default="4"> : int)
type s = [ A | B <ocaml name="Bee"> of int ]
)");
  struct expected_field {
    std::string fname;
    std::optional<std::string> default_value;
    bool unwrapped;
  };
  // The prefix p_ goes before names taken from the schema, but an explicit name replaces the
  // whole: e becomes z, not p_z. An optional field gets None as its default and is unwrapped; ~c
  // has no default recorded at this stage, while ~d carries the annotated 3.
  const std::vector<expected_field> expected = {
      {"p_a", std::nullopt, false}, {"p_b", "None", true}, {"p_c", std::nullopt, false},
      {"p_d", "3", false},          {"z", std::nullopt, false},
  };
  const auto& fields = value_of<mp::Record<reprs>>(defs, "r").fields;
  // Stops the test on a wrong count, since the loop below indexes `expected` by the position in
  // `fields`.
  ASSERT_EQ(fields.size(), expected.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& of = mp::get<ocaml::repr::Field>(fields[i].ocaml_repr).field;
    EXPECT_EQ(of.fname, expected[i].fname);
    EXPECT_EQ(std::optional<std::string>(of.default_), expected[i].default_value) << of.fname;
    EXPECT_EQ(mp::get<biniou::repr::Field>(fields[i].target_repr).field.unwrapped,
              expected[i].unwrapped)
        << of.fname;
  }
  // A tuple cell is described by the same structure as a record field, so its default is found
  // under `field` too. The first cell has no annotation and thus no default.
  const auto& cells = value_of<mp::Tuple<reprs>>(defs, "tup").cells;
  EXPECT_FALSE(mp::get<ocaml::repr::Cell>(cells[0].ocaml_repr).field.default_);
  const auto& cell = mp::get<ocaml::repr::Cell>(cells[1].ocaml_repr).field;
  EXPECT_EQ(std::optional<std::string>(cell.default_), "4");
  EXPECT_EQ(cell.fname, "");
  EXPECT_FALSE(cell.mutable_);
  // The two names are kept apart: the node holds B and the OCaml representation holds Bee.
  // Renaming a constructor in OCaml therefore leaves its Biniou tag as it was.
  const auto& variants = value_of<mp::Sum<reprs>>(defs, "s").variants;
  EXPECT_EQ(variants[1].cons, "B");  // the schema name, which the hash is made of
  EXPECT_EQ(mp::get<ocaml::repr::Variant>(variants[1].ocaml_repr).variant.cons, "Bee");
}

TEST(ObMapping, AbstractBodiesAndNames) {
  const auto defs = map_schema(R"(
type raw = abstract
type 'a ext <ocaml module="M"> = abstract
type uses = abstract list
)");
  // A bare abstract body gives a definition with a null value, so code walking the definitions
  // must test for it before using the value.
  EXPECT_EQ(find(defs, "raw").value, nullptr);
  // With a module annotation the same body becomes an external node instead, which keeps the
  // type's parameters as arguments: 'a gives one.
  const auto& ext = value_of<mp::External<reprs>>(defs, "ext");
  EXPECT_TRUE(mp::holds_alternative<biniou::repr::External>(ext.target_repr));
  EXPECT_EQ(ext.args.size(), 1u);
  // Inside another type, abstract is no body of its own and stays a plain name, with no Biniou
  // representation attached.
  const auto& inner = std::get<mp::Name<reprs>>(value_of<mp::List<reprs>>(defs, "uses").elt->base());
  EXPECT_EQ(inner.name, "abstract");
  EXPECT_FALSE(inner.target_repr);
}

// The whole text of the failure: some messages carry no location.
std::string failure_of(const std::string& schema) {
  try {
    map_schema(schema);
  } catch (const ormel::Failure& e) {
    return e.what();
  }
  return "no failure";
}

TEST(ObMapping, Refusals) {
  // The ranges show how narrowly each fault is located: 26-38 is just repr="svint" and 21-25 just
  // the key repr, while the superfluous default is reported over the whole field, 11-38, as it is
  // the field's kind that rules a default out.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"type t = { a : int shared }", "Sharing is no longer supported"},
      {R"(type t = int list <biniou repr="svint">)",
       "File \"\", line 1, characters 26-38:\nInvalid annotation <biniou repr=\"svint\">"},
      {R"(type t = { a <ocaml default="1"> : int })",
       "File \"\", line 1, characters 11-38:\nSuperfluous default OCaml value"},
      {"type t = int <biniou repr>",
       "File \"\", line 1, characters 21-25:\nMissing value for annotation biniou.repr"},
  };
  for (const auto& [schema, message] : cases) EXPECT_EQ(failure_of(schema), message) << schema;
}

// The clash reported: records before sums; nested groups before the group that holds them; in a
// group, the first name whose hash an earlier name has, with the earliest of those. Pairs of
// names sharing a hash: wtfwfj and grygle, zufwjv and jsygpq, wcozsb and bojwgs, hcvikt and
// xecyey.
TEST(HashCheck, ReportsTheFirstClash) {
  // In the first case jsygpq, the third name, meets zufwjv before grygle is reached, so that pair
  // wins although wtfwfj comes earlier; the second case swaps the outcome. Putting the first
  // letter of both names in upper case shifts the two hashes alike, as the names are equally long,
  // so Hcvikt and Xecyey clash just as hcvikt and xecyey do. An unrelated name in between changes
  // nothing.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"type r = { wtfwfj : int; zufwjv : int; jsygpq : int; grygle : int }",
       "Both zufwjv and jsygpq"},
      {"type r = { zufwjv : int; wtfwfj : int; grygle : int; jsygpq : int }",
       "Both wtfwfj and grygle"},
      {"type r = { wtfwfj : int; grygle : int; n : { wcozsb : int; bojwgs : int } }",
       "Both wcozsb and bojwgs"},
      {"type s = [ Hcvikt | Xecyey ]\ntype r = { zufwjv : int; jsygpq : int }",
       "Both zufwjv and jsygpq"},
      {"type s = [ A | Hcvikt | B of int | Xecyey ]", "Both Hcvikt and Xecyey"},
      {"type r = { hcvikt : int; hcvikt2 : int; xecyey : int }", "Both hcvikt and xecyey"},
      {"type r = { wtfwfj : int; zufwjv : int }\ntype s = [ Grygle | Jsygpq ]", "no clash"},
  };
  for (const auto& [schema, both] : cases) {
    // Stays as it is when nothing is thrown, which lets the clash-free case go through the same
    // comparison as the others.
    std::string message = "no clash";
    try {
      // A new check for each schema, so that no names carry over from the case before. Adding the
      // definitions comes first; the clash is raised by the separate call after it.
      ormelgen_emit::xb_emit::hash_check check;
      check.add(map_schema(schema));
      check.raise_first();
    } catch (const ormel::Failure& e) {
      message = e.what();
    }
    // Looks for the pair within the message, whose remaining text is not compared. A Failure from
    // loading or mapping the schema would lack the pair and so fail here, with its own text shown.
    EXPECT_NE(message.find(both), std::string::npos) << schema << "\n" << message;
  }
}

}  // namespace

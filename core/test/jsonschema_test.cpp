/*
 * Checks the JSON Schema exporter at two levels. The layout tests give JSON values to the pretty
 * printer and compare the bytes it writes. The export tests pass schema text through the loader
 * and the exporter, then parse the output back, so they compare JSON values instead of spacing.
 * Helpers split this path into loading, printing and parsing, which lets a test stop at the
 * module, the text or the document. Refusals are compared as text holding the exception's class
 * and its message, and the last test builds its modules by hand to reach checks in the exporter
 * itself.
 */
#include "ormel/jsonschema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ormel/failure.h"
#include "ormel/util.h"

namespace {

namespace js = ormel::jsonschema;
using nlohmann::ordered_json;
using ormel::ast::full_module;

// Binary mode keeps the bytes as they are on disk, which the comparison of renderings needs. A
// file that cannot be opened reads as empty text, so a missing .out file shows up as a mismatch.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Copies a parsed document into the printer's own value type, depth first. Whatever is not a
// boolean, integer, string or array is taken for an object, so the documents in the layout folder
// must hold nothing else, neither null nor fractions. Members are appended in the order of
// ordered_json, which is that of the source file.
js::json_value value_of(const ordered_json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return j.get<std::int64_t>();
  if (j.is_string()) return j.get<std::string>();
  if (j.is_array()) {
    js::json_array a;
    for (const auto& item : j) a.items.push_back(value_of(item));
    return a;
  }
  js::json_object o;
  for (const auto& [key, member] : j.items()) o.members.emplace_back(key, value_of(member));
  return o;
}

// Each <case>.json of the folder, rendered, must read as <case>.out: the reference renderings
// of the same documents by yojson's pretty printer layout on the easy-format library.
TEST(JsonschemaLayout, MatchesTheReferenceRenderings) {
  const std::filesystem::path dir = std::filesystem::path(ORMEL_TEST_DATA) / "jsonschema_layout";
  // Counts the documents compared, so that an empty folder fails the test instead of passing
  // without a single comparison.
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    auto expected = entry.path();
    expected.replace_extension(".out");
    const auto document = value_of(ordered_json::parse(read_file(entry.path())));
    EXPECT_EQ(js::pretty_to_string(document), read_file(expected)) << entry.path();
    ++count;
  }
  EXPECT_GT(count, 0);
}

TEST(JsonschemaLayout, KeepsRepeatedMembersAndRawBytes) {
  // Built by hand because ordered_json cannot supply it: it holds one member per key, and its
  // parser refuses bytes that are not UTF-8. The printer must write both "a" members in order and
  // pass the bytes through unescaped.
  const js::json_value document = js::json_object{
      {{"a", std::string("\xff\xfe")}, {"a", std::int64_t{-1}}, {"\xc3", js::json_array{}}}};
  EXPECT_EQ(js::pretty_to_string(document), "{ \"a\": \"\xff\xfe\", \"a\": -1, \"\xc3\": [] }");
}

// Both inherit options are on, so inherited fields and variants are resolved before the exporter
// sees the module. With expand off, parameterized types stay in the module and the exporter
// refuses them; tests of their expansion pass true. The file name set here is the one that
// locations in error messages show.
full_module load(const std::string& schema, bool expand = false) {
  ormel::util::load_options options;
  options.pos_fname = "s.ormel";
  options.inherit_fields = options.inherit_variants = true;
  options.expand = expand;
  options.annot_schema = js::annot_schema;
  return ormel::util::load_string(schema, options).first;
}

std::string export_text(const full_module& m, const std::string& root = "t",
                        js::print_options options = {}) {
  std::ostringstream out;
  js::print(options, "s.ormel", root, out, m);
  return out.str();
}

// Parsing the output back drops its spacing but not its member order: ordered_json keeps objects
// as sequences and compares them as such. The expected documents must therefore list their members
// in the order in which the exporter writes them.
ordered_json export_json(const std::string& schema, js::print_options options = {}) {
  return ordered_json::parse(export_text(load(schema), "t", options));
}

// The members that describe the root type itself.
ordered_json root_members(ordered_json document) {
  // The document is a copy, so the caller's stays whole. Erasing a key that is absent does
  // nothing, and the erasure is at the top level alone: a "description" inside a property or a
  // variant is still compared.
  for (const char* frame : {"$schema", "title", "description", "definitions"}) {
    document.erase(frame);
  }
  return document;
}

// Puts the exception's class before its message, so an expected text fixes both. Other exceptions
// pass through and fail the test in the framework. A run that throws nothing gives a text that no
// expected message equals.
template <typename F>
std::string failure_of(const F& run) {
  try {
    run();
  } catch (const ormel::Failure& e) {
    return std::string("Failure: ") + e.what();
  } catch (const ormel::ast::Ormel_error& e) {
    return std::string("Ormel_error: ") + e.what();
  }
  return "no failure";
}

TEST(Jsonschema, WritesTheDocumentFrame) {
  const auto document = export_json("type t = int");
  EXPECT_EQ(document, ordered_json::parse(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "t",
    "description": "Translated by ormelcat from s.ormel.",
    "type": "integer",
    "definitions": {}
  })"));
  // Both members of the options are spelled out here; the call above relies on their defaults,
  // which give the 2020-12 edition.
  const auto old = export_json("type t = int", {js::json_schema_version::Draft_2019_09, true});
  EXPECT_EQ(old["$schema"], "https://json-schema.org/draft/2019-09/schema");
}

TEST(Jsonschema, DescribesTheRootFromSourceModuleAndDefinition) {
  const auto document = export_json(R"(<doc text="The module.">
    type u <doc text="Not the root."> = int
    type t <doc text="The {{root}}."> = u
  )");
  // Three pieces, joined by blank lines: the fixed sentence with the source name, the module's
  // text and the root's own text. The text of u goes to its definition instead. The expected
  // string has a space between the closing braces and the full stop, which the source lacks.
  EXPECT_EQ(document["description"],
            "Translated by ormelcat from s.ormel.\n\nThe module.\n\nThe {{root}} .");
  EXPECT_EQ(document["definitions"], ordered_json::parse(R"({
    "u": { "description": "Not the root.", "type": "integer" }
  })"));
}

// A variant without argument becomes a "const". One with an argument becomes an array of its name
// and the argument: "minItems": 2 asks for both, and "items": false refuses a third, since in the
// 2020-12 edition "items" applies to what follows "prefixItems". Tuples are closed in the same
// way, so (int * string * bool) has "minItems": 3.
TEST(Jsonschema, MapsEachFormOfType) {
  // In the record case, "a" and "D" are required, while the fields marked ? and ~ are not. The ?
  // field also loses its option: b is a plain string. An option elsewhere keeps its wrapping, as
  // "int option" shows with its "Some" array and "None" constant. A json name replaces the name in
  // the schema, both in "required" and in "properties".
  const struct {
    std::string schema, members;
  } cases[] = {
      {"type t = unit", R"({"type": "null"})"},
      {"type t = bool", R"({"type": "boolean"})"},
      {"type t = float <json repr=\"int\">", R"({"type": "number"})"},
      {"type t = string wrap", R"({"type": "string"})"},
      {"type t = abstract", R"({})"},
      {"type t = {}", R"({"type": "object", "required": [], "properties": {}})"},
      {R"(type t = {
          a <doc text="The a.">: int;
          ?b: string option;
          ~c: bool list;
          d <json name="D">: float;
        })",
       R"({"type": "object", "required": ["a", "D"], "properties": {
           "a": {"description": "The a.", "type": "integer"},
           "b": {"type": "string"},
           "c": {"type": "array", "items": {"type": "boolean"}},
           "D": {"type": "number"}}})"},
      {R"(type t = [ A <doc text="First."> | B <json name="b"> of int ])",
       R"({"oneOf": [
           {"description": "First.", "const": "A"},
           {"type": "array", "minItems": 2, "items": false,
            "prefixItems": [{"const": "b"}, {"type": "integer"}]}]})"},
      {"type t = int option",
       R"({"oneOf": [
           {"type": "array", "minItems": 2, "items": false,
            "prefixItems": [{"const": "Some"}, {"type": "integer"}]},
           {"const": "None"}]})"},
      {"type t = (int * string * bool)",
       R"({"type": "array", "minItems": 3, "items": false, "prefixItems": [
           {"type": "integer"}, {"type": "string"}, {"type": "boolean"}]})"},
      // Both metaschemas refuse an empty "prefixItems"; "items": false alone admits [] only.
      {"type t = ()", R"({"type": "array", "minItems": 0, "items": false})"},
      {"type t = () nullable", R"({"type": ["array", "null"], "minItems": 0, "items": false})"},
      {R"(type t = (string * int) list <json repr="object">)",
       R"({"type": "object", "additionalProperties": {"type": "integer"}})"},
      {"type t = int nullable", R"({"type": ["integer", "null"]})"},
      {"type t = unit nullable", R"({"type": "null"})"},
      {"type t = abstract nullable", R"({})"},
      {"type t = int list nullable",
       R"({"type": ["array", "null"], "items": {"type": "integer"}})"},
      {"type t = (int * int) nullable",
       R"({"type": ["array", "null"], "minItems": 2, "items": false, "prefixItems": [
           {"type": "integer"}, {"type": "integer"}]})"},
      {"type t = {a: int} nullable",
       R"({"type": ["object", "null"], "required": ["a"], "properties": {
           "a": {"type": "integer"}}})"},
      // Null is admitted beside forms that have no "type" to widen.
      {"type u = int type t = u nullable",
       R"({"anyOf": [{"type": "null"}, {"$ref": "#/definitions/u"}]})"},
      // Under "oneOf" null must match one alternative only: the arrays, else the first constant.
      {R"(type t = [ A <doc text="a"> | B of int ] nullable)",
       R"({"oneOf": [
           {"description": "a", "const": "A"},
           {"type": ["array", "null"], "minItems": 2, "items": false,
            "prefixItems": [{"const": "B"}, {"type": "integer"}]}]})"},
      {R"(type t = [ A <doc text="a"> | B ] nullable)",
       R"({"oneOf": [
           {"anyOf": [{"type": "null"}, {"description": "a", "const": "A"}]},
           {"const": "B"}]})"},
      {"type t = int option nullable",
       R"({"oneOf": [
           {"type": ["array", "null"], "minItems": 2, "items": false,
            "prefixItems": [{"const": "Some"}, {"type": "integer"}]},
           {"const": "None"}]})"},
      // A nullable sum with several arrays still admits null once only, in the first array.
      {R"(type t = [ A of int | B of string | C ] nullable)",
       R"({"oneOf": [
           {"type": ["array", "null"], "minItems": 2, "items": false,
            "prefixItems": [{"const": "A"}, {"type": "integer"}]},
           {"type": "array", "minItems": 2, "items": false,
            "prefixItems": [{"const": "B"}, {"type": "string"}]},
           {"const": "C"}]})"},
      // A sum without variants admits nothing ("oneOf" may not be empty), or null alone.
      {"type t = [ ]", R"({"not": {}})"},
      {"type e = [ ] type t = e nullable",
       R"({"anyOf": [{"type": "null"}, {"$ref": "#/definitions/e"}]})"},
      {"type t = { a: [ ] nullable }",
       R"({"type": "object", "required": ["a"], "properties": {"a": {"type": "null"}}})"},
      // An optional field whose option stands behind a name stores the option's value.
      {"type o = int option type t = { ?a: o; ?b: int option wrap }",
       R"({"type": "object", "required": [], "properties": {
           "a": {"type": "integer"}, "b": {"type": "integer"}}})"},
      // The root is the document itself, not one of the definitions.
      {"type t = { next: t option }",
       R"({"type": "object", "required": ["next"], "properties": {"next": {"oneOf": [
           {"type": "array", "minItems": 2, "items": false,
            "prefixItems": [{"const": "Some"}, {"$ref": "#"}]},
           {"const": "None"}]}}})"},
  };
  for (const auto& c : cases) {
    // The definitions are erased before the comparison, so a case with a "$ref" checks the
    // reference and not the definition it points to.
    EXPECT_EQ(root_members(export_json(c.schema)), ordered_json::parse(c.members)) << c.schema;
  }
}

TEST(Jsonschema, WritesTuplesForEachEdition) {
  // This edition has no "prefixItems": the positions are listed under "items", and
  // "additionalItems" closes the array. The same pair of keywords thus swaps roles between the
  // editions, and an exporter that mixed them would leave tuples open or unchecked.
  const js::print_options draft2019{js::json_schema_version::Draft_2019_09, true};
  EXPECT_EQ(root_members(export_json("type t = (int * unit)", draft2019)),
            ordered_json::parse(R"({"type": "array", "minItems": 2, "additionalItems": false,
                                    "items": [{"type": "integer"}, {"type": "null"}]})"));
  // "items": [] is refused by the metaschema, and "additionalItems" means nothing without it.
  EXPECT_EQ(root_members(export_json("type t = ()", draft2019)),
            ordered_json::parse(R"({"type": "array", "minItems": 0, "items": false})"));
}

TEST(Jsonschema, ClosesEveryRecordObjectOnRequest) {
  const std::string schema = R"(
    type t = { a: { b: int } list; m: (string * u) list <json repr="object"> }
    type u = { c: int }
  )";
  // False in the second option closes the records; under the default they carry no
  // "additionalProperties". Three records must be closed: the root, the one nested in a list and
  // the one in a definition. The object made from a list of pairs is no record: its
  // "additionalProperties" must stay the schema of the values, or it would admit no entry at all.
  const auto document = export_json(schema, {js::json_schema_version::Draft_2020_12, false});
  EXPECT_EQ(document, ordered_json::parse(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "t",
    "description": "Translated by ormelcat from s.ormel.",
    "type": "object", "required": ["a", "m"], "additionalProperties": false, "properties": {
      "a": {"type": "array", "items": {
        "type": "object", "required": ["b"], "additionalProperties": false,
        "properties": {"b": {"type": "integer"}}}},
      "m": {"type": "object", "additionalProperties": {"$ref": "#/definitions/u"}}},
    "definitions": {"u": {
      "type": "object", "required": ["c"], "additionalProperties": false,
      "properties": {"c": {"type": "integer"}}}}
  })"));
}

TEST(Jsonschema, TranslatesMonomorphisedParameterizedTypes) {
  // Expansion turns "int pair" into a definition of its own under the generated name _1 and drops
  // the generic pair. Without it the exporter would refuse the module, as the test of refusals
  // shows for a type with a parameter.
  const auto m = load("type 'a pair = ('a * 'a) type t = int pair", true);
  const auto document = ordered_json::parse(export_text(m));
  EXPECT_EQ(root_members(document), ordered_json::parse(R"({"$ref": "#/definitions/_1"})"));
  EXPECT_TRUE(document["definitions"].contains("_1"));
  EXPECT_FALSE(document["definitions"].contains("pair"));
}

// Expansion keeps applications of abstract types, whose definition it drops: they admit any
// value rather than refer to a definition that is not there.
TEST(Jsonschema, AdmitsAnyValueForAnAppliedAbstractType) {
  const auto m = load("type 'a ext = abstract type t = { e: int ext }", true);
  const auto document = ordered_json::parse(export_text(m));
  // Both halves matter: the field's reference must have a target, and that target must be the
  // empty schema, which accepts any value.
  EXPECT_EQ(document["properties"]["e"], ordered_json::parse(R"({"$ref": "#/definitions/_1"})"));
  EXPECT_EQ(document["definitions"], ordered_json::parse(R"({"_1": {}})"));
}

// The repeated field names show that JSON names are compared, not source names. In the first such
// case a is renamed to "x", so the field x, at 35-44, is the first repeat. The later field b takes
// the name "a", which is free by then, and would not be an error by itself.
TEST(Jsonschema, ReportsWhatItCannotExport) {
  // The columns are offsets from zero with an exclusive end. In "type t = int shared" the "=" ends
  // at column 8 and the text at 19, which gives 8-19 although the word int begins at 9. Editing a
  // schema below shifts the numbers in its message.
  const std::string at_1 = R"(File "s.ormel", line 1, characters )";
  // Messages show a byte that is not UTF-8 as a backslash and three decimal digits: the raw byte
  // 0xe9 appears as \233, the same as an escape written in the schema.
  const struct {
    std::string schema, root, message;
  } cases[] = {
      {"type t = int", "T", "Failure: Cannot find definition for the requested root type 'T'"},
      {"type 'a u = 'a list type t = int", "t",
       "Ormel_error: " + at_1 + "0-19:\nunsupported: parametrized types"},
      {"type t = int shared", "t", "Ormel_error: " + at_1 + "8-19:\nunsupported: shared"},
      {R"(type t = (string * int * int) list <json repr="object">)", "t",
       "Ormel_error: " + at_1 +
           "9-55:\nThis type expression is not of the form (string * _) list. It can't be "
           "represented as a JSON object."},
      {R"(type s = string type t = (s * int) list <json repr="object">)", "t",
       "Ormel_error: " + at_1 +
           "25-60:\nThis type expression is not of the form (string * _) list. It can't be "
           "represented as a JSON object."},
      {R"(type t = int list <json repr="map">)", "t",
       "Failure: " + at_1 + "24-34:\nInvalid annotation <json repr=\"map\">"},
      {R"(type t = [ A <json name> ])", "t",
       "Failure: " + at_1 + "19-23:\nMissing value for annotation json.name"},
      {R"(type t <doc text="{{x"> = int)", "t",
       "Failure: " + at_1 +
           "0-29:\nInvalid format for doc.text \"{{x\":\nFailure(\"Missing `}}'\")"},
      // Two items of one record or sum under one JSON name: refused at the first repeat, once
      // every item is translated, in the words of ormelgen -j.
      {R"(type t = { a <json name="x">: int; x: string; b <json name="a">: int })", "t",
       "Failure: " + at_1 +
           "35-44:\nThe JSON name \"x\" is already used by another field of this "
           "record"},
      {R"(type t = [ A | B <json name="A"> of int | C <json name="A"> ])", "t",
       "Failure: " + at_1 +
           "15-39:\nThe JSON name \"A\" is already used by another variant of "
           "this sum"},
      {R"(type t = { a: int; b <json name="a">: int shared })", "t",
       "Ormel_error: " + at_1 + "37-48:\nunsupported: shared"},
      {R"(type s = [ A | B <json name="A"> ] type u = int)", "t",
       "Failure: " + at_1 +
           "15-32:\nThe JSON name \"A\" is already used by another variant of "
           "this sum"},
      // A text that is not UTF-8 would spoil the document of every type of the schema, which
      // holds every definition; escaped or raw, in any definition.
      {R"(type t = [ A <json name="\255\n"> ])", "t",
       "Ormel_error: " + at_1 +
           "11-33:\nThe JSON name \"\\255\\n\" is not UTF-8 text, which a JSON Schema "
           "document needs"},
      {R"(type u = { a <json name="\255">: int } type t = int)", "t",
       "Ormel_error: " + at_1 +
           "11-36:\nThe JSON name \"\\255\" is not UTF-8 text, which a JSON Schema "
           "document needs"},
      {"type t = { a <json name=\"caf\xe9\">: int }", "t",
       "Ormel_error: " + at_1 +
           "11-36:\nThe JSON name \"caf\\233\" is not UTF-8 text, which a JSON Schema "
           "document needs"},
      {R"(type r <doc text="caf\233"> = { a : int } type t = r)", "t",
       "Ormel_error: " + at_1 +
           "0-41:\nThe documentation here is not UTF-8 text, which a JSON Schema document "
           "needs"},
      {"type t = [ A <doc text=\"\xc3\"> ]", "t",
       "Ormel_error: " + at_1 +
           "11-27:\nThe documentation here is not UTF-8 text, which a JSON Schema document "
           "needs"},
      // Every definition is translated, in order, before the root is looked up; a name applied
      // to arguments starts right after the token before it.
      {"type a = int shared type b = int shared", "t",
       "Ormel_error: " + at_1 + "8-19:\nunsupported: shared"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    // Loading stays outside failure_of, so a schema that the loader refuses ends the test with an
    // exception and cannot pass for a refusal by the exporter.
    const auto m = load(c.schema);
    EXPECT_EQ(failure_of([&] { js::print({}, "s.ormel", c.root, out, m); }), c.message) << c.schema;
    // A refused export leaves the stream untouched: nothing may be written until the whole module
    // has been translated, or a caller would be left with half a document.
    EXPECT_EQ(out.str(), "");
  }
}

// The source name is written into the root's description.
TEST(Jsonschema, RefusesASourceNameThatIsNotUtf8) {
  std::ostringstream out;
  // The loader still uses its own file name here; the bytes under test reach the exporter through
  // its source name argument alone.
  EXPECT_EQ(failure_of([&] { js::print({}, "caf\xe9.ormel", "t", out, load("type t = int")); }),
            "Failure: The source name \"caf\\233.ormel\" is not UTF-8 text, which a JSON "
            "Schema document needs");
  EXPECT_EQ(out.str(), "");
}

TEST(Jsonschema, RefusesTwoRootsAndLeftoverInherits) {
  using namespace ormel::ast;
  // Wraps a type in a definition without parameters or annotations. Modules built this way skip
  // the loader, so it can neither refuse them nor resolve their inherits first.
  const auto def = [](const std::string& name, type_ptr e) {
    return module_item{type_def{dummy_loc, name, {}, {}, std::move(e)}};
  };
  const auto int_type = make_type(Name{dummy_loc, type_inst{dummy_loc, "int", {}}, {}});
  const full_module twice{{dummy_loc, {}}, {def("t", int_type), def("t", int_type)}};
  EXPECT_EQ(failure_of([&] { export_text(twice); }),
            "Failure: Found multiple definitions for type 't'");
  // A position is file, line, offset of the line's start and offset of the position itself. The
  // column is the difference of the last two, so 11 - 0 and 20 - 0 give the "characters 11-20"
  // expected below.
  const loc inherit_loc{{"s.ormel", 1, 0, 11}, {"s.ormel", 1, 0, 20}};
  const full_module inherit{
      {dummy_loc, {}},
      {def("t", make_type(Record{dummy_loc, {Inherit{inherit_loc, int_type}}, {}}))}};
  EXPECT_EQ(failure_of([&] { export_text(inherit); }),
            "Ormel_error: File \"s.ormel\", line 1, characters 11-20:\nunsupported: inherit");
}

}  // namespace

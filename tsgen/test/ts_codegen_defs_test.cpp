// Type definitions, reader and writer bodies and functions of whole definitions.
#include "ormelts/codegen.h"
#include "ts_tree.h"

namespace ormelts::codegen {
namespace {

using namespace ts_tree;

// Feeds hand-built schema trees to the generator in memory and compares the TypeScript text, or
// the error message, with the expected one. The fixture's types() reserves the names of a list of
// definitions and prints their type declarations; functions() runs types() first and then prints
// the writer and reader of one definition. The File tests go through make_file instead, which
// takes a whole module and hands its text to a callback piece by piece. The env is built from the
// translator and keeps referring to it, so the two are declared in that order and the translator
// is replaced by assignment, not by a second object.
class Defs : public ::testing::Test {
 protected:
  ormel::unique_name::t translator = make_translator();
  env e = init_env(translator);

  // Prints the definitions one after another with nothing between them. An error from the
  // reservation or from the printing leaves through here, so error_of can wrap a single call and
  // catch both.
  std::string types(const std::vector<ast::type_def>& defs) {
    ast::module_body items;
    for (const auto& d : defs) items.push_back({d});
    // The whole list is reserved in one call before the first definition is printed, so that the
    // names are settled by the time make_type_def writes them.
    reserve_good_type_names(translator, items);
    std::string out;
    for (const auto& d : defs) out += indent::to_string({make_type_def(e, translator, d)});
    return out;
  }
  // As the file does: the null rule of the definition known to its functions.
  std::string functions(const ast::type_def& d) {
    // Called for its effect, and the text is dropped: it reserves the name of d in the translator.
    // A definition that types() refuses throws here and never reaches make_functions.
    types({d});
    ormel::json_null::nulls nulls;
    nulls.add({{d}});
    // A copy, so that the fixture's env never holds the address of the local nulls. The pointer is
    // good only until the return, which is enough because the tree is turned into a string before
    // nulls goes away.
    env with_defs = e;
    with_defs.nulls = &nulls;
    return indent::to_string({make_functions(with_defs, translator, d)});
  }
};

// An optional field loses its option and gets a question mark, while a field with a default is an
// ordinary member of the type, because the reader fills it in. A case without a payload has no
// value member at all.
TEST_F(Defs, RecordSumAndAlias) {
  const auto size = def("size", record({field("width", Required, name("float")),
                                        field("label", Optional, option(name("string"))),
                                        field("tags", With_default, list(name("string")))}));
  // The JSON name goes into a comment only where it differs from the constructor: Round shows
  // "round", Same shows nothing. The last name holds a quote and the characters that end a
  // comment; the slash must come out as \/ or the comment would close early and leave the rest of
  // the name as code.
  const auto shape =
      def("shape", sum({variant("Square", name("size")), variant("Empty"),
                        variant("Round", name("float"), annot("json", "name", "round")),
                        variant("Same", nullptr, annot("json", "name", "Same")),
                        variant("It's", nullptr, annot("json", "name", "a\"*/b"))}));
  const auto sizes = def("sizes", list(name("size")));
  EXPECT_EQ(types({size, shape, sizes}),
            "export type Size = {\n"
            "  width: number;\n"
            "  label?: string;\n"
            "  tags: string[];\n"
            "}\n"
            "export type Shape =\n"
            "| { kind: 'Square'; value: Size }\n"
            "| { kind: 'Empty' }\n"
            "| { kind: 'Round' /* JSON: \"round\" */; value: number }\n"
            "| { kind: 'Same' }\n"
            "| { kind: 'It\\'s' /* JSON: \"a\\\"*\\/b\" */ }\n"
            "export type Sizes = Size[]\n");
}

// Member names pass through the translator, which adds an underscore to the reserved words type
// and default and to x. A record without fields is still a valid type, and a sum without cases
// becomes a kind of type never, which no value can have.
TEST_F(Defs, MemberNamesAndWraps) {
  // The wrap around the record is looked through, so T prints as a plain record. Around anything
  // but a record or sum the same wrap may be refused, as the int in the next test is.
  EXPECT_EQ(types({def("t", wrap(record({field("type", Required, name("float")),
                                         field("default", Required, name("int")),
                                         field("x", Required, name("int"))}))),
                   def("empty", record({})), def("no_case", sum({}))}),
            "export type T = {\n  type_: number;\n  default_: Int;\n  x_: Int;\n}\n"
            "export type Empty = {\n}\n"
            "export type NoCase = { kind: never }\n");
}

TEST_F(Defs, RefusedDefinitions) {
  const auto loc = "File \"t.ormel\", line 2, characters 0-1:\n";
  // A body and a nested type are told apart: a record is fine as the body of a definition, but
  // inside a list it is an inline record and is refused. The optional field fails because its type
  // int has no option to strip.
  const std::vector<std::pair<ast::type_def, std::string>> cases = {
      {def("t", list(tvar("a")), {"a"}, 2),
       std::string(loc) + "not implemented in ormelts: parametrized type"},
      {def("t", wrap(shared(name("int"), 2))),
       std::string(loc) + "not implemented in ormelts: cyclic references"},
      {def("t", tvar("a", 2)), std::string(loc) + "not implemented in ormelts: parametrized type"},
      {def("t", wrap(name("int"), 2)), std::string(loc) + "not implemented in ormelts: wrap"},
      {def("t", record({field("n", Optional, name("int"), {}, 2)})),
       std::string(loc) + "the type of optional field 'n' should be of the form 'xxx option'"},
      {def("t", list(record({}, 2))),
       std::string(loc) + "not implemented in ormelts: inline records"},
      {def("t", list(sum({}, 2))),
       std::string(loc) + "not implemented in ormelts: inline sum types"},
  };
  for (const auto& [d, message] : cases) {
    EXPECT_EQ(error_of([&] { types({d}); }), message) << message;
    // make_functions must refuse parameters by itself. It is called directly because functions()
    // would stop in types() and never get this far.
    if (!d.param.empty()) {
      EXPECT_EQ(error_of([&] { make_functions(e, translator, d); }), message);
    }
  }
}

// Camel case drops underscores, so two names that differ in the schema can meet in TypeScript:
// foo_bar and foo__bar both give FooBar.
TEST_F(Defs, TypeNamesThatMeetInCamelCase) {
  const std::string loc = "File \"t.ormel\", line 2, characters 0-1:\n";
  const auto alias = [](const std::string& n, int line = 1) {
    return def(n, name("int"), {}, line);
  };
  const std::vector<std::pair<std::vector<ast::type_def>, std::string>> cases = {
      {{alias("foo_bar"), alias("foo__bar", 2)},
       loc + "type names foo_bar and foo__bar are both FooBar in TypeScript"},
      // The first of the name is named, however far back, and the first repeat is refused.
      {{alias("a_b"), alias("c"), alias("foo_bar"), alias("_a_b", 2), alias("foo__bar")},
       loc + "type names a_b and _a_b are both AB in TypeScript"},
  };
  for (const auto& [defs, message] : cases) {
    translator = make_translator();  // the naming context refers to it, so it stays in place
    EXPECT_EQ(error_of([&] { types(defs); }), message) << message;
  }
}

// Names that would give a module that does not compile, or an object that loses a member.
TEST_F(Defs, NamesTypeScriptCannotHold) {
  const std::string loc = "File \"t.ormel\", line 2, characters 0-1:\n";
  const auto one_field = [](ast::field f) { return def("t", record({f})); };
  // The type names are judged after camel case: __ leaves an empty name, and _1a leaves 1a, which
  // starts with a digit. _int and map are valid identifiers, but Int and Map would hide types that
  // the support text relies on. In the last case the required a and the optional b share one JSON
  // key, and the second of them is blamed.
  const std::vector<std::pair<ast::type_def, std::string>> cases = {
      {def("foo'", name("int"), {}, 2),
       loc + "type name foo' is \"Foo'\" in TypeScript, which is not an identifier"},
      {def("__", name("int"), {}, 2),
       loc + "type name __ is \"\" in TypeScript, which is not an identifier"},
      {def("_1a", name("int"), {}, 2),
       loc + "type name _1a is \"1a\" in TypeScript, which is not an identifier"},
      {def("_int", name("int"), {}, 2),
       loc + "type name _int is Int in TypeScript, a type that the support library uses"},
      {def("map", name("int"), {}, 2),
       loc + "type name map is Map in TypeScript, a type that the support library uses"},
      {one_field(field("a'", Required, name("int"), {}, 2)),
       loc + "field name a' is not a TypeScript identifier"},
      {def("t", record({field("a", Required, name("int")),
                        field("b", Optional, option(name("int")), annot("json", "name", "a"), 2)})),
       loc + "fields a and b have the same JSON name a"},
  };
  for (const auto& [d, message] : cases) {
    translator = make_translator();  // the naming context refers to it, so it stays in place
    // functions() runs types() first, so a case passes whichever of the two steps refuses the
    // definition.
    EXPECT_EQ(error_of([&] { functions(d); }), message) << message;
  }
  // Other members are kept as they are: _1 is an identifier, proto a plain name.
  translator = make_translator();
  const auto out = functions(def("t", record({field("_1", Required, name("int")),
                                              field("proto", Required, name("int"))})));
  // Member names are not put in camel case, so _1 keeps the underscore that makes it an
  // identifier, whereas the type name _1a above loses it. The lines are searched for one by one,
  // which leaves their order unchecked.
  for (const auto* line : {"  this._1 = m0\n", "  this.proto = m1\n",
                           "    _ormel_read_int(_ormel_required_json_member('T', x, '_1'), x),\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// Members named as Object.prototype's properties are defined, not assigned, where that
// prototype may be frozen or the assignment would set the prototype (__proto__); a literal
// defines the members it writes, but for __proto__, unless its key is computed.
TEST_F(Defs, MembersNamedAsInheritedOnes) {
  // The TypeScript name and the JSON name are set apart so that each side is tested alone: the
  // first field is __proto__ only as a member, the third only as a JSON key. valueOf_ is the near
  // miss, since with its underscore it is not an inherited property and a plain assignment will
  // do.
  const auto out = functions(def(
      "t", record({field("__proto__", Required, name("int"), annot("json", "name", "p")),
                   field("toString", Optional, option(name("int"))),
                   field("q", Required, name("int"), annot("json", "name", "__proto__")),
                   field("valueOf_", Required, name("int"))})));
  // The numbers in m0 to m3 follow the order of the fields. The optional toString keeps its test
  // for undefined around the define call, so an absent field still adds no member.
  for (const auto* line : {
           "    'p': _ormel_write_int(_ormel_required_ts_member('T', '__proto__', x, '__proto__'), x),\n",
           "    ['__proto__']: _ormel_write_int(_ormel_required_ts_member('T', 'q', x, 'q'), x),\n",
           "  _ormel_define_member(this, '__proto__', m0)\n",
           "  if (m1 !== undefined) _ormel_define_member(this, 'toString', m1)\n",
           "  this.q = m2\n",
           "  this.valueOf_ = m3\n",
           "    _ormel_read_int(_ormel_required_json_member('T', x, '__proto__'), x),\n",
       })
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// Schemas whose TypeScript would merge two JSON values or would not compile, and their
// neighbours that are kept.
TEST(File, TypesTypeScriptWouldLose) {
  const std::string loc = "File \"t.ormel\", line 2, characters 0-1:\n";
  const auto nullable_option = loc +
                               "a nullable option is not supported by ormelts: None and null "
                               "would be the same TypeScript value";
  const auto of_itself = [&](const std::string& n) {
    return loc + "type " + n + " is an alias, option or nullable of itself, which TypeScript "
                               "cannot declare";
  };
  const auto nullable_at_2 = [](ast::type_ptr t) {
    return ast::make_type(ast::Nullable{at(2), std::move(t), {}});
  };
  // An empty message marks a schema that is accepted. The search for a nullable option goes
  // through names and wraps: in the second case nullable, wrap and o lead to the option of int. A
  // cycle may also pass through several definitions, as a to b and back to an option of a. A
  // default of one blank counts as no default. Equal JSON names are refused whether both variants
  // are bare, both have a payload or one of each.
  const std::vector<std::pair<std::vector<ast::type_def>, std::string>> cases = {
      {{def("t", nullable_at_2(option(name("int"))))}, nullable_option},
      {{def("o", option(name("int"))), def("t", list(nullable_at_2(wrap(name("o")))))},
       nullable_option},
      {{def("o", option(name("o")), {}, 2)}, of_itself("o")},
      {{def("n", nullable(name("n")), {}, 2)}, of_itself("n")},
      {{def("a", name("b"), {}, 2), def("b", option(name("a")))}, of_itself("a")},
      {{def("t", sum({variant("A"), ast::Variant{at(2), "B", annot("json", "name", "A"), nullptr}}))},
       loc + "variants A and B have the same JSON name A"},
      {{def("t", sum({variant("A", name("int")),
                      ast::Variant{at(2), "B", annot("json", "name", "A"), name("int")}}))},
       loc + "variants A and B have the same JSON name A"},
      {{def("t", record({field("d", With_default, name("int"), annot("ts", "default", " "), 2)}))},
       loc + "a default field value must be specified with <ts default=\"...\">"},
      // Kept: an option of a nullable, a list of itself.
      {{def("t", option(nullable(name("int"))))}, ""},
      {{def("l", list(name("l")))}, ""},
      {{def("t", sum({variant("A"), ast::Variant{at(2), "B", annot("json", "name", "A"), name("int")}}))},
       loc + "variants A and B have the same JSON name A"},
  };
  for (const auto& [defs, message] : cases) {
    // A translator and env for each schema, so that names reserved by one case cannot affect the
    // next; t, for one, occurs in many of them.
    auto translator = make_translator();
    const auto e = init_env(translator);
    ast::module_body items;
    for (const auto& d : defs) items.push_back({d});
    // make_file passes its output on through this callback. Only the error matters here, so the
    // pieces are dropped.
    const auto ignore = [](const indent::t&) {};
    EXPECT_EQ(error_of([&] { make_file(e, translator, "t.ormel", items, ignore); }), message)
        << message;
  }
}

// Records and sums of many items, whose names are looked up in a table: the first item whose
// JSON name repeats an earlier one is refused, with the first item of that name.
TEST(File, RepeatedJsonNamesInLongRecordsAndSums) {
  struct Case {
    std::vector<std::pair<int, int>> renamed;  // item, the item whose name it takes as JSON name
    std::string first, second;                 // the items reported; none when kept
  };
  // The order in the schema decides, not the order of the pairs. With {30, 3} and {25, 20}, item
  // 25 takes the name i20 before item 30 takes i3, so i20 and i25 are reported. In the last case
  // item 38 likewise comes before 39.
  const std::vector<Case> cases = {
      {{}, "", ""},
      {{{10, 2}}, "i2", "i10"},
      {{{30, 3}}, "i3", "i30"},
      {{{30, 3}, {25, 20}}, "i20", "i25"},
      {{{39, 17}, {38, 16}}, "i16", "i38"},
  };
  for (const auto& c : cases) {
    std::vector<ast::field> fields;
    std::vector<ast::variant> variants;
    for (int i = 0; i < 40; ++i) {
      const auto n = "i" + std::to_string(i);
      auto json = n;
      // An item that is not listed keeps its own name as its JSON name, so without renamed items
      // the forty names are all different.
      for (const auto& [item, original] : c.renamed)
        if (item == i) json = "i" + std::to_string(original);
      fields.push_back(field(n, Required, name("int"), annot("json", "name", json), 2));
      variants.push_back(ast::Variant{at(2), n, annot("json", "name", json), nullptr});
    }
    // The earlier item is not renamed itself, so its name is also the JSON name that both share:
    // for {10, 2} the text ends in "i2 and i10 have the same JSON name i2".
    const auto message = [&](const std::string& items) {
      if (c.first.empty()) return std::string();
      return "File \"t.ormel\", line 2, characters 0-1:\n" + items + " " + c.first + " and " +
             c.second + " have the same JSON name " + c.first;
    };
    // One list of names is run as a record and as a sum, since both must give the same answer. The
    // vectors are moved from here, which is fine because each case builds its own.
    for (const auto& [body, what] : {std::pair{record(std::move(fields)), "fields"},
                                     std::pair{sum(std::move(variants)), "variants"}}) {
      auto translator = make_translator();
      const auto e = init_env(translator);
      const ast::module_body items{{def("t", body)}};
      const auto ignore = [](const indent::t&) {};
      EXPECT_EQ(error_of([&] { make_file(e, translator, "t.ormel", items, ignore); }),
                message(what));
    }
  }
}

// Shows three names for one field. The JSON key stays x, the TypeScript member becomes x_, and the
// call that fetches the member gets both the schema's name and the member's.
TEST_F(Defs, RecordFunctions) {
  // The object check comes before any member is fetched. The constructor takes its values by
  // position as m0 and m1, so the reader must pass them in the order of the fields. Each member is
  // read or written with the enclosing x as its context.
  EXPECT_EQ(functions(def("point", record({field("x", Required, name("float")),
                                           field("y", Required, name("float"))}))),
            "export function writePoint(x: Point, context: any = x): any {\n"
            "  _ormel_check_ts_object('Point', x, context)\n"
            "  return {\n"
            "    'x': _ormel_write_float(_ormel_required_ts_member('Point', 'x', x, 'x_'), x),\n"
            "    'y': _ormel_write_float(_ormel_required_ts_member('Point', 'y', x, 'y'), x),\n"
            "  };\n"
            "}\n"
            "\n"
            "const _ormel_record_Point = /*#__PURE__*/ _ormel_plain_constructor(function (\n"
            "  this: Point,\n"
            "  m0: Point['x_'],\n"
            "  m1: Point['y'],\n"
            ") {\n"
            "  this.x_ = m0\n"
            "  this.y = m1\n"
            "})\n"
            "\n"
            "export function readPoint(x: any, context: any = x): Point {\n"
            "  _ormel_check_json_object('Point', x, context)\n"
            "  return new _ormel_record_Point(\n"
            "    _ormel_read_float(_ormel_required_json_member('Point', x, 'x'), x),\n"
            "    _ormel_read_float(_ormel_required_json_member('Point', x, 'y'), x),\n"
            "  )\n"
            "}\n");
}

// An optional field has no default to pass on, d falls back to the implicit empty string, and p
// takes 42 from its annotation. The writer and the reader of a field must be given the same
// default, or a value left out by one would come back different from the other.
TEST_F(Defs, FieldKindsAndJsonNames) {
  const auto out = functions(
      def("r", record({field("o", Optional, option(name("int")), annot("json", "name", "it's")),
                       field("d", With_default, name("string")),
                       field("p", With_default, name("int"), annot("ts", "default", "42"))})));
  for (const auto* line : {
           "'it\\'s': _ormel_write_optional_field(_ormel_write_int, _ormel_member(x, 'o'), x),",
           "'d': _ormel_write_field_with_default(_ormel_write_string, \"\", _ormel_member(x, 'd'), x),",
           "'p': _ormel_write_field_with_default(_ormel_write_int, 42, _ormel_member(x, 'p'), x),",
           // An absent optional member is left out of the record read, the others are set in
           // their order.
           "  if (m0 !== undefined) this.o = m0\n"
           "  this.d = m1\n"
           "  this.p = m2\n"
           "})\n",
           "  return new _ormel_record_R(\n"
           "    _ormel_read_optional_field(_ormel_read_int, _ormel_member(x, 'it\\'s'), x),\n"
           "    _ormel_read_field_with_default(_ormel_read_string, \"\", _ormel_member(x, 'd'), x),\n"
           "    _ormel_read_field_with_default(_ormel_read_int, 42, _ormel_member(x, 'p'), x),\n"
           "  )\n",
       })
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// A string has an implicit default, as in the test above, but point is not a built-in name and has
// none, so the annotation is required.
TEST_F(Defs, FieldWithoutDefaultValue) {
  const auto d = def("r", record({field("p", With_default, name("point"), {}, 2)}));
  EXPECT_EQ(error_of([&] { functions(d); }),
            "File \"t.ormel\", line 2, characters 0-1:\n"
            "a default field value must be specified with <ts default=\"...\">");
}

// A case without a payload is a bare string in JSON and a case with one is an array of two, so the
// reader first asks whether x is a string. In the other branch the length is checked before x[0]
// is used. The writer's x?.kind sends null and undefined to the default branch, where they get the
// usual error and not a failed property access. The throw after each error call keeps the branch
// from running off the end.
TEST_F(Defs, SumFunctions) {
  EXPECT_EQ(functions(def("shape", sum({variant("Dot"), variant("Circle", name("float"))}))),
            "export function writeShape(x: Shape, context: any = x): any {\n"
            "  switch (x?.kind) {\n"
            "    case 'Dot':\n"
            "      return 'Dot'\n"
            "    case 'Circle':\n"
            "      return ['Circle', _ormel_write_float(x.value, x)]\n"
            "    default:\n"
            "      _ormel_bad_ts('Shape', x, context)\n"
            "      throw new Error('impossible')\n"
            "  }\n"
            "}\n"
            "\n"
            "export function readShape(x: any, context: any = x): Shape {\n"
            "  if (typeof x === 'string') {\n"
            "    switch (x) {\n"
            "      case 'Dot':\n"
            "        return { kind: 'Dot' }\n"
            "      default:\n"
            "        _ormel_bad_json('Shape', x, context)\n"
            "        throw new Error('impossible')\n"
            "    }\n"
            "  }\n"
            "  else {\n"
            "    _ormel_check_json_tuple(2, x, context)\n"
            "    switch (x[0]) {\n"
            "      case 'Circle':\n"
            "        return { kind: 'Circle', value: _ormel_read_float(x[1], x) }\n"
            "      default:\n"
            "        _ormel_bad_json('Shape', x, context)\n"
            "        throw new Error('impossible')\n"
            "    }\n"
            "  }\n"
            "}\n");
}

// With one kind of case the reader needs no choice between string and array, so it switches
// directly. A bare sum must not ask for a tuple, and a sum of payloads must not test for a string.
TEST_F(Defs, SumsOfOneKindOfCase) {
  const auto bare = functions(def("e", sum({variant("A", nullptr, annot("json", "name", "a"))})));
  EXPECT_NE(bare.find("  switch (x) {\n    case 'a':\n      return { kind: 'A' }\n"),
            std::string::npos)
      << bare;
  EXPECT_EQ(bare.find("check_json_tuple"), std::string::npos);
  const auto payload = functions(def("p", sum({variant("B", name("int"))})));
  EXPECT_NE(payload.find("  _ormel_check_json_tuple(2, x, context)\n  switch (x[0]) {\n"),
            std::string::npos)
      << payload;
  EXPECT_EQ(payload.find("typeof x"), std::string::npos);
}

// An alias adds no level of its own, so it hands on the context it was given, unlike a record,
// which passes x to its members.
TEST_F(Defs, OtherBodiesAreOneCall) {
  EXPECT_EQ(functions(def("id", name("string"))),
            "export function writeId(x: Id, context: any = x): any {\n"
            "  return _ormel_write_string(x, context);\n"
            "}\n"
            "\n"
            "export function readId(x: any, context: any = x): Id {\n"
            "  return _ormel_read_string(x, context);\n"
            "}\n");
}

// The pieces are joined in the order in which the callback gets them. After the support text only
// a newline follows, since there are no definitions to print.
TEST(File, EmptySchemaIsHeaderAndSupportText) {
  auto translator = make_translator();
  const auto e = init_env(translator);
  std::string text;
  make_file(e, translator, "x.ormel", {},
            [&text](const indent::t& node) { indent::to_buffer(text, {node}); });
  EXPECT_EQ(text, runtime_start("x.ormel") + "\n\n" + std::string(runtime_library_text) + "\n");
}

// The folder is dropped and the name is put in lower case, but the extension is compared before
// that: .ORMEL is not recognised, so it stays in the name as .ormel. Only the last extension goes,
// which keeps b.c, and a name that is nothing but the extension leaves .ts.
TEST(File, OutputPaths) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sample.ormel", "sample.ts"},       {"dir/Foo_Bar.ORMEL", "foo_bar.ormel.ts"},
      {"dir/Foo_Bar.ormel", "foo_bar.ts"}, {"schema", "schema.ts"},
      {"a/b.c.ormel", "b.c.ts"},           {".ormel", ".ts"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(output_path(in), out) << in;
}

}  // namespace
}  // namespace ormelts::codegen

// Names, escapes, TypeScript type texts and field defaults.
#include "ormelts/codegen.h"
#include "ts_tree.h"

namespace ormelts::codegen {
namespace {

using namespace ts_tree;

// Checks the small pieces that generated modules are built from: names, string escapes, the
// TypeScript text of a type expression, and the rules for defaults and optional fields. Each test
// calls one or a few functions on a table of inputs. Errors are compared with their location, for
// which this helper builds the first line; the tests give the node to be blamed a line number of
// its own, so a match also shows which node was reported.
std::string loc_text(int line) {
  return "File \"t.ormel\", line " + std::to_string(line) + ", characters 0-1:\n";
}

TEST(Naming, CamelCase) {
  // Underscores go and the letter after one is raised; a digit has no upper case, so x_1_y gives
  // X1Y. The letter é stays as it is, and a name of underscores alone leaves nothing.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"foo_bar", "FooBar"},
      {"foo__bar", "FooBar"},
      {"_foo_bar", "FooBar"},
      {"foo_Bar", "FooBar"},
      {"x_1_y", "X1Y"},
      {"a1b", "A1b"},
      {"9lives", "9lives"},
      {"", ""},
      {"_", ""},
      {"__", ""},
      {"é_a", "éA"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(to_camel_case(in), out) << in;
}

TEST(Naming, TranslatorAvoidsReservedWordsAndPrefixes) {
  auto translator = make_translator();
  const auto e = init_env(translator);
  // A reserved word gets an underscore at its end. That would not help a name that starts like the
  // support functions, so ormel_id and _ormel_f get x_ in front.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"type", "type_"},          {"x", "x_"},
      {"default", "default_"},    {"namespace", "namespace_"},
      {"ormel_id", "x_ormel_id"}, {"_ormel_f", "x__ormel_f"},
      {"String", "String"},       {"Null", "Null"},
      {"FooBar", "FooBar"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trans(translator, in), out) << in;
  // The naming context translates through the same translator.
  EXPECT_EQ(e.translate_variable("type"), "type_");
  // Type names take the camel case route and not the translator's: x is x_ as a variable but X as
  // a type.
  EXPECT_EQ(type_name(e, "x"), "X");
  EXPECT_EQ(type_name(e, "foo__bar"), "FooBar");
  EXPECT_EQ(reader_name(e, "type"), "readType");
  EXPECT_EQ(writer_name(e, "foo_bar"), "writeFooBar");
}

TEST(Naming, Escapes) {
  // Each escape touches only its own kind of quote, and a tab stays as it is.
  EXPECT_EQ(single_esc("a'b\"c\\d\ne\tf"), "a\\'b\"c\\\\d\\ne\tf");
  EXPECT_EQ(double_esc("a'b\"c\\d\ne"), "a'b\\\"c\\\\d\\ne");
  EXPECT_EQ(single_esc("a\rb"), "a\\rb");
  // Nothing ends the line: U+2028 and U+2029 are line terminators too.
  EXPECT_EQ(double_esc("\u2028\u2029\x01\u0085\xff\xe2\x80"),
            "\\u2028\\u2029\\x01\\x85\\xff\\xe2\\x80");
  EXPECT_EQ(string_of_case_name("It's"), "'It\\'s'");
}

class Types : public ::testing::Test {
 protected:
  ormel::unique_name::t translator = make_translator();
  env e = init_env(translator);
  std::string ts(const ast::type_ptr& t) { return type_name_of_expr(e, *t); }
};

TEST_F(Types, TypeTexts) {
  const auto pair = tuple({name("string"), name("int")});
  // A nullable is put in brackets so that a following [] covers the whole union: (Int | null)[]
  // and not Int | null[]. The JSON repr changes only what is read and written, so the type stays
  // an array of pairs; only the ts repr gives a Map.
  const std::vector<std::pair<ast::type_ptr, std::string>> cases = {
      {name("string"), "string"},
      {name("float"), "number"},
      {name("bool"), "boolean"},
      {name("int"), "Int"},
      {name("unit"), "null"},
      {name("abstract"), "any"},
      {name("foo_bar"), "FooBar"},
      {tuple({name("int"), name("string")}), "[Int, string]"},
      {option(option(name("int"))), "Option<Option<Int>>"},
      {nullable(name("string")), "(string | null)"},
      {option(list(nullable(name("int")))), "Option<(Int | null)[]>"},
      {list(pair), "[string, Int][]"},
      {list(pair, annot("json", "repr", "object")), "[string, Int][]"},
      {list(pair, annot("ts", "repr", "map")), "Map<string, Int>"},
      {list(tuple({name("int"), name("string")}), annot("ts", "repr", "map")), "Map<Int, string>"},
      {list(tuple({name("int"), name("string")})), "[Int, string][]"},
  };
  for (const auto& [t, text] : cases) EXPECT_EQ(ts(t), text) << text;
  auto object_map = annot("json", "repr", "object").to_vector();
  object_map.push_back(annot("ts", "repr", "map")[0]);
  EXPECT_EQ(ts(list(pair, object_map)), "Map<string, Int>");
}

TEST_F(Types, RefusedTypes) {
  const auto int_string = tuple({name("int"), name("string")});
  const std::vector<std::pair<ast::type_ptr, std::string>> cases = {
      {sum({variant("A")}, 3), loc_text(3) + "not implemented in ormelts: inline sum types"},
      {record({}, 4), loc_text(4) + "not implemented in ormelts: inline records"},
      {shared(name("int"), 5), loc_text(5) + "not implemented in ormelts: shared"},
      {name("t", {name("int")}, 6), loc_text(6) + "not implemented in ormelts: parametrized types"},
      {tvar("a", 7), loc_text(7) + "not implemented in ormelts: type variables"},
      {list(name("int"), annot("ts", "repr", "map"), 8), loc_text(8) + "not a (_ * _) list"},
      {list(int_string, annot("json", "repr", "object"), 9),
       loc_text(9) + "not a (string * _) list"},
      // An alias of string is no object key.
      {list(tuple({name("str"), name("int")}), annot("json", "repr", "object"), 10),
       loc_text(10) + "not a (string * _) list"},
      {list(name("int"), annot("json", "repr", "object"), 11),
       loc_text(11) + "not a (string * _) list"},
      {wrap(name("int"), 12), loc_text(12) + "not implemented in ormelts: wrap"},
      {list(wrap(name("int"), 13)), loc_text(13) + "not implemented in ormelts: wrap"},
  };
  for (const auto& [t, message] : cases) EXPECT_EQ(error_of([&] { ts(t); }), message) << message;
  EXPECT_NE(error_of([&] {
              ts(list(name("int"), annot("ts", "repr", "dict")));
            }).find("Invalid annotation <ts repr=\"dict\">"),
            std::string::npos);
}

// Key and value are both refused here, so the line in the message shows which is translated first.
// Swapping the two would change the error that a user sees.
TEST_F(Types, MapValueIsTranslatedBeforeKey) {
  const auto t = list(tuple({tvar("k", 2), tvar("v", 3)}), annot("ts", "repr", "map"));
  EXPECT_EQ(error_of([&] { ts(t); }), loc_text(3) + "not implemented in ormelts: type variables");
}

// Any number of wraps is peeled off and the body itself is returned. A shared type or a type
// variable under them is an error, not a result.
TEST(Unwrap, LooksThroughWrapsOnly) {
  const auto body = record({});
  EXPECT_EQ(unwrap(wrap(wrap(body))), body);
  EXPECT_EQ(error_of([] { unwrap(wrap(shared(name("int"), 2))); }),
            loc_text(2) + "not implemented in ormelts: cyclic references");
  EXPECT_EQ(error_of([] { unwrap(tvar("a", 3)); }),
            loc_text(3) + "not implemented in ormelts: parametrized type");
}

TEST(Defaults, ImplicitAndExplicit) {
  // nullopt means that the type has no implicit default. Wraps and shared types take the default
  // of what they hold. A list node gives [], but the plain name list with an argument is treated
  // like any other unknown name.
  const std::vector<std::pair<ast::type_ptr, std::optional<std::string>>> cases = {
      {list(name("int")), "[]"},
      {option(name("int")), "null"},
      {nullable(name("int")), "null"},
      {wrap(name("float")), "0.0"},
      {shared(name("bool")), "false"},
      {name("string"), "\"\""},
      {name("unit"), "null"},
      {name("int"), "0"},
      {name("abstract"), "null"},
      {name("point"), std::nullopt},
      {name("list", {name("int")}), std::nullopt},
      {record({}), std::nullopt},
      {tuple({name("int")}), std::nullopt},
  };
  for (const auto& [t, text] : cases) EXPECT_EQ(get_default_default(*t), text);
  // The annotation is copied as it stands and wins over the implicit default: int gives 42 here
  // and 0 without it.
  EXPECT_EQ(get_ts_default(*name("point"), annot("ts", "default", "{ x: 1 }")), "{ x: 1 }");
  EXPECT_EQ(get_ts_default(*name("int"), annot("ts", "default", "42")), "42");
  EXPECT_EQ(get_ts_default(*name("int"), {}), "0");
}

// Only an optional field has its option removed, because the missing member already stands for
// None; the other kinds keep the type whole.
TEST(FieldTypes, OptionalFieldsNeedAnOption) {
  const auto inner = name("int");
  EXPECT_EQ(unwrap_field_type(at(1), "a", Optional, option(inner)), inner);
  const auto plain = option(inner);
  EXPECT_EQ(unwrap_field_type(at(1), "a", Required, plain), plain);
  EXPECT_EQ(unwrap_field_type(at(1), "a", With_default, plain), plain);
  // The option must be the outermost node. One hidden under a wrap is not looked for, and a name
  // is not resolved, whatever it suggests.
  for (const auto& t : {inner, wrap(option(inner)), name("int_option")})
    EXPECT_EQ(
        error_of([&] { unwrap_field_type(at(4), "count", Optional, t); }),
        loc_text(4) + "the type of optional field 'count' should be of the form 'xxx option'");
}

}  // namespace
}  // namespace ormelts::codegen

/*
 * Checks how json annotations on types, constructors and fields are turned into settings, and what
 * is reported when they are malformed. The tests build annotations directly instead of parsing a
 * schema, giving each field a line number of its own, so an expected message can tell which field
 * is blamed. Readers that should fail run inside a helper that turns the exception into text,
 * which is then compared whole. The last test goes through the annotation validator instead, which
 * judges where a field may appear.
 */
#include "ormel/json.h"

#include <gtest/gtest.h>

#include "ormel/failure.h"

namespace {

using namespace ormel;
using ast::annot;

// A location on line n of f.ormel, so that messages show which field they point at.
ast::loc at(int line) {
  const ast::position start{"f.ormel", line, 0, 0}, end{"f.ormel", line, 0, 3};
  return {start, end};
}

// Expected messages get their location text from the same printer as the library's locations, so
// the tables depend on the line blamed and not on how a location is spelled.
std::string where(int line) { return ast::string_of_loc(at(line)); }

// One "json" section; each field is on the line of its position, from line 1.
annot json(std::vector<std::pair<std::string, std::optional<std::string>>> fields) {
  std::vector<ast::annot_field> fs;
  int line = 1;
  for (auto& [name, value] : fields) fs.push_back({name, at(line++), value});
  return {ast::annot_section{"json", at(0), std::move(fs)}};
}

// Runs the reader and returns its error as text, prefixed with the kind of exception, so that a
// test fails when the right message arrives in the wrong class. Other exception types are not
// caught here and reach the test framework.
template <typename F>
std::string failure_of(const F& read) {
  try {
    read();
  } catch (const Failure& e) {
    return std::string("Failure: ") + e.what();
  } catch (const ast::Ormel_error& e) {
    return std::string("Ormel_error: ") + e.what();
  }
  // Differs from every expected message, so a reader that wrongly succeeds shows up as a plain
  // mismatch.
  return "no failure";
}

TEST(JsonAnnot, DefaultsWithoutAJsonSection) {
  // The field names are ones the json readers look for, but under another section. A reader that
  // ignored the section name would return Int for the float and "x" for the constructor, not the
  // defaults.
  const annot other = {{"ocaml", at(0), {{"repr", at(1), "int"}, {"name", at(2), "x"}}}};
  for (const annot& a : {annot{}, other}) {
    EXPECT_EQ(json::get_json_list(a), json::json_list::Array);
    EXPECT_EQ(json::get_json_float(a), json::json_float{json::Float{}});
    EXPECT_EQ(json::get_json_cons("A", a), "A");
    EXPECT_EQ(json::get_json_fname("f", a), "f");
    EXPECT_EQ(json::get_json_sum(a), json::json_sum{});
    EXPECT_EQ(json::get_json_record(a), json::json_record{});
  }
}

TEST(JsonAnnot, ReadsNamesAndListForms) {
  EXPECT_EQ(json::get_json_cons("A", json({{"name", "a"}})), "a");
  // An empty name is a value like any other and must not fall back to the default "f".
  EXPECT_EQ(json::get_json_fname("f", json({{"name", ""}})), "");
  EXPECT_EQ(json::get_json_list(json({{"repr", "array"}})), json::json_list::Array);
  EXPECT_EQ(json::get_json_list(json({{"repr", "object"}})), json::json_list::Object);
}

TEST(JsonAnnot, ReadsFloatForms) {
  using json::Float, json::Int;
  const struct {
    std::vector<std::pair<std::string, std::optional<std::string>>> fields;
    json::json_float expected;
  } cases[] = {
      {{{"repr", "float"}}, Float{}},
      {{{"precision", "3"}}, Float{3}},
      {{{"repr", "float"}, {"precision", "-2"}}, Float{-2}},
      // The integer form does not look at the precision, malformed or not.
      {{{"repr", "int"}, {"precision", "x"}}, Int{}},
  };
  // A precision without a repr still selects the float form, and negative precisions are kept as
  // given.
  for (const auto& c : cases) EXPECT_EQ(json::get_json_float(json(c.fields)), c.expected);
}

// Underscores may follow a digit, even at the end, but may not come first or directly after a
// prefix: "1_000_" is 1000, while "_1" and "0x_1" are refused.
TEST(JsonAnnot, PrecisionTakesNativeIntegerSyntax) {
  const struct {
    std::string text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"12", 12},
      {"+7", 7},
      {"-0", 0},
      {"0x1f", 31},
      {"0X1F", 31},
      {"0o17", 15},
      {"0b101", 5},
      {"0u12", 12},
      {"1_000_", 1000},
      {"-0x10", -16},
      {"4611686018427387903", 4611686018427387903},
      {"-4611686018427387904", -4611686018427387903 - 1},
      // Non-decimal forms cover the unsigned range and wrap past the signed one.
      {"0x7fffffffffffffff", -1},
      {"4611686018427387904", std::nullopt},
      {"0x8000000000000000", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"0x", std::nullopt},
      {"_1", std::nullopt},
      {"0x_1", std::nullopt},
      {"1.5", std::nullopt},
      {"0b2", std::nullopt},
      {" 1", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(json::json_precision_of_string(c.text), c.value) << c.text;
}

// A module name M expands to the pair M.normalize, M.restore. Separate functions are put in
// parentheses with their spaces kept, and the to_ocaml one comes first in the pair whatever the
// order of the fields.
TEST(JsonAnnot, ReadsAdapters) {
  using adapter_pair = std::optional<std::pair<std::string, std::string>>;
  const struct {
    std::vector<std::pair<std::string, std::optional<std::string>>> fields;
    adapter_pair ocaml;
    std::optional<std::string> java;
  } cases[] = {
      {{{"adapter.ocaml", "M"}}, std::pair{"M.normalize", "M.restore"}, {}},
      {{{"adapter.ocaml", ""}}, std::pair{".normalize", ".restore"}, {}},
      {{{"adapter.from_ocaml", " g x"}, {"adapter.to_ocaml", "f "}},
       std::pair{"(f )", "( g x)"},
       {}},
      {{{"adapter.java", "J"}}, {}, "J"},
  };
  for (const auto& c : cases) {
    const auto adapter = json::get_json_adapter(json(c.fields));
    EXPECT_EQ(adapter.ocaml_adapter, c.ocaml);
    EXPECT_EQ(adapter.java_adapter, c.java);
    // Records and sums carry the adapter too, so each row also checks that they read it the same
    // way as the direct call.
    EXPECT_EQ(json::get_json_record(json(c.fields)).json_record_adapter, adapter);
    EXPECT_EQ(json::get_json_sum(json(c.fields)).json_sum_adapter, adapter);
  }
}

TEST(JsonAnnot, ReadsFlags) {
  // A flag written without a value counts as true; with a value, it must be spelled "true" or
  // "false".
  const auto sum = json::get_json_sum(json({{"lowercase_tags", {}}, {"open_enum", "false"}}));
  EXPECT_TRUE(sum.json_lowercase_tags);
  EXPECT_FALSE(sum.json_open_enum);
  EXPECT_TRUE(json::get_json_sum(json({{"open_enum", "true"}})).json_open_enum);
  EXPECT_TRUE(json::get_json_record(json({{"keep_nulls", {}}})).json_keep_nulls);
}

TEST(JsonAnnot, ReportsMalformedAnnotations) {
  // Each helper returns a closure instead of reading at once, because the read must throw inside
  // failure_of and not while the table is being built. Capturing by copy keeps the fields alive
  // after the helper returns.
  const auto list = [](auto fields) { return [=] { json::get_json_list(json(fields)); }; };
  const auto flt = [](auto fields) { return [=] { json::get_json_float(json(fields)); }; };
  const auto sum = [](auto fields) { return [=] { json::get_json_sum(json(fields)); }; };
  const auto record = [](auto fields) { return [=] { json::get_json_record(json(fields)); }; };
  const auto cons = [](auto fields) { return [=] { json::get_json_cons("A", json(fields)); }; };
  using fields = std::vector<std::pair<std::string, std::optional<std::string>>>;
  // Both rows that use this text expect the location of the adapter.ocaml field, whether it is
  // written before or after the field it conflicts with.
  const std::string all_three =
      R"(Cannot use "adapter.ocaml" field together with "adapter.to_ocaml" or "adapter.from_ocaml")";
  // Bad values, missing values and duplicates are Failures, while adapter fields that do not fit
  // together are Ormel_errors. A duplicate is reported at its first occurrence, with the later one
  // listed in the message.
  const struct {
    std::function<void()> read;
    std::string message;
  } cases[] = {
      {list(fields{{"repr", "Array"}}),
       "Failure: " + where(1) + ":\nInvalid annotation <json repr=\"Array\">"},
      {list(fields{{"repr", "int"}}),
       "Failure: " + where(1) + ":\nInvalid annotation <json repr=\"int\">"},
      {flt(fields{{"repr", "object"}}),
       "Failure: " + where(1) + ":\nInvalid annotation <json repr=\"object\">"},
      {flt(fields{{"precision", "1.5\n"}}),
       "Failure: " + where(1) + ":\nInvalid annotation <json precision=\"1.5\\n\">"},
      {flt(fields{{"repr", "float"}, {"precision", ""}}),
       "Failure: " + where(2) + ":\nInvalid annotation <json precision=\"\">"},
      {cons(fields{{"name", {}}}),
       "Failure: " + where(1) + ":\nMissing value for annotation json.name"},
      {cons(fields{{"name", "a"}, {"name", "b"}}),
       "Failure: " + where(1) + ":\nDuplicate annotation json.name (also in:\n  " + where(2) +
           "\n)"},
      {sum(fields{{"open_enum", "True"}}),
       "Failure: " + where(1) + ":\nInvalid value \"True\" for flag json.open_enum"},
      {record(fields{{"keep_nulls", ""}}),
       "Failure: " + where(1) + ":\nInvalid value \"\" for flag json.keep_nulls"},
      {sum(fields{{"adapter.to_ocaml", "f"}, {"adapter.ocaml", "M"}}),
       "Ormel_error: " + where(2) + ":\n" + all_three},
      {sum(fields{{"adapter.ocaml", "M"}, {"adapter.from_ocaml", "g"}, {"adapter.java", "J"}}),
       "Ormel_error: " + where(1) + ":\n" + all_three},
      {sum(fields{{"adapter.to_ocaml", "f"}}),
       "Ormel_error: " + where(1) +
           ":\n\"adapter.to_ocaml\" is used without required counterpart \"adapter.from_ocaml\""},
      {record(fields{{"adapter.java", "J"}, {"adapter.from_ocaml", "g"}}),
       "Ormel_error: " + where(2) +
           ":\n\"adapter.from_ocaml\" is used without required counterpart \"adapter.to_ocaml\""},
      // A sum reads its flags before its adapter; a record its adapter before its flag.
      {sum(fields{{"adapter.to_ocaml", "f"}, {"lowercase_tags", "yes"}}),
       "Failure: " + where(2) + ":\nInvalid value \"yes\" for flag json.lowercase_tags"},
      {record(fields{{"keep_nulls", "yes"}, {"adapter.to_ocaml", "f"}}),
       "Ormel_error: " + where(2) +
           ":\n\"adapter.to_ocaml\" is used without required counterpart \"adapter.from_ocaml\""},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(c.read), c.message);
}

TEST(JsonAnnot, AnnotationSchemaGovernsJsonAndOcamlJson) {
  // Builds a module with a single type t, a sum without variants whose annotation holds one field
  // with no value.
  const auto sum_with = [](const std::string& field) {
    auto expr = ast::make_type(ast::Sum{at(0), {}, json({{field, {}}})});
    return ast::full_module{{at(0), {}}, {ast::module_item{{at(0), "t", {}, {}, expr}}}};
  };
  // Validation looks at the field's name and place, not its value: repr and adapter.ocaml pass
  // here although they have none.
  for (const std::string ok : {"open_enum", "repr", "adapter.ocaml"}) {
    const auto m = sum_with(ok);
    EXPECT_NO_THROW(ormel::annot::validate(json::json_annot_schema, &m)) << ok;
  }
  // The first two are read by get_json_sum when called directly, yet the schema does not admit
  // them on a sum. A name is refused on the sum itself, though constructors and fields take one.
  for (const std::string refused : {"lowercase_tags", "adapter.java", "name"}) {
    const auto m = sum_with(refused);
    EXPECT_EQ(failure_of([&] { ormel::annot::validate(json::json_annot_schema, &m); }),
              "Ormel_error: " + where(1) + ":\nInvalid or misplaced annotation <json ... " +
                  refused + "... >");
  }
  // ASSERT ends the test on a wrong size, so the index on the next line cannot run past the end.
  ASSERT_EQ(json::json_annot_schema.size(), 2u);
  EXPECT_EQ(json::json_annot_schema[1].first, "ocaml_json");
}

}  // namespace

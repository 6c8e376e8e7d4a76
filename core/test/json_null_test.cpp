#include "ormel/json_null.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ormel/expand.h"
#include "ormel/util.h"

namespace {

// Here a definition with an annotation stands for a type of another module.
bool annotated(const ormel::ast::type_def& d) { return !d.annot.empty(); }

// Whether null is a value of the last definition's body ("value"), or of its option's element
// ("element"), the definitions added in the groups of the sort.
std::string nulls_of_last(const std::string& schema) {
  const auto body = ormel::util::load_string(schema).first.body;
  ormel::json_null::nulls nulls(annotated);
  for (const auto& group : ormel::util::tsort(body)) nulls.add(group.items);
  const auto& last = *body.back().def.expr;
  return std::string(nulls.can_be_null(last) ? "value" : "") +
         (nulls.element_can_be_null(last) ? "element" : "");
}

TEST(JsonNull, NullIsAValueOfUnitAbstractAndNullablesBehindNamesWrapsAndArguments) {
  const struct {
    const char* schema;
    const char* expected;
  } cases[] = {
      {"type a = unit", "value"},
      {"type a = int nullable", "value"},
      {"type a = abstract", "value"},
      {"type a = b wrap\ntype b = string nullable", "value"},
      {"type a = int", ""},
      {"type a = int option", ""},
      {"type a = unit list", ""},
      {"type a = [ Null ]", ""},
      // a name for abstract, through any path, unless it names its module
      {"type j = abstract\ntype a = j", "value"},
      {"type j = abstract\ntype j2 = j\ntype a = j2 wrap", "value"},
      {"type j <ocaml module=\"M\"> = abstract\ntype a = j", ""},
      // through parameters: the argument decides
      {"type j = abstract\ntype 'x id = 'x\ntype a = j id", "value"},
      {"type 'x id = 'x\ntype a = int id", ""},
      {"type 'x n = 'x nullable\ntype a = int n", "value"},
      {"type ('x, 'y) second = 'y wrap\ntype a = (unit, int) second", ""},
      {"type ('x, 'y) second = 'y wrap\ntype a = (int, unit) second", "value"},
      // the element of an option or nullable, behind names and parameters
      {"type j = abstract\ntype a = j option", "element"},
      {"type j = abstract\ntype o = j option\ntype a = o", "element"},
      {"type a = unit nullable", "valueelement"},
      {"type a = int nullable", "value"},
      {"type 'x o = 'x option\ntype a = unit o", "element"},
      {"type 'x o = 'x option\ntype a = int o", ""},
      {"type 'x same = 'x\ntype a = unit option same", "element"},
      // a cycle through a wrap stands for no value
      {"type a = b wrap\ntype b = a", ""},
      {"type a = b wrap\ntype b = a\ntype c = a", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(nulls_of_last(c.schema), c.expected) << c.schema;
}

// Each summary is made once, on a stack of its own: a long chain of aliases is looked through
// in linear time and without deep recursion.
TEST(JsonNull, LooksThroughLongChainsOfAliases) {
  std::string schema;
  constexpr int length = 100000;
  for (int i = 0; i < length; ++i) schema += fmt::format("type a{} = a{} wrap\n", i, i + 1);
  schema += fmt::format("type a{} = unit nullable\n", length);
  const auto body = ormel::util::load_string(schema).first.body;
  ormel::json_null::nulls nulls;
  nulls.add(body);
  EXPECT_TRUE(nulls.can_be_null(*body.front().def.expr));
  EXPECT_TRUE(nulls.element_can_be_null(*body.front().def.expr));
}

// Asked about a definition it does not hold, the rule could only guess: it refuses instead.
TEST(JsonNull, RefusesATypeThatUsesADefinitionNotAddedYet) {
  const auto body = ormel::util::load_string(
                        "type q = j option\ntype j = abstract\ntype s = q\n"
                        "type u = unit\ntype 'a o = 'a option")
                        .first.body;
  const auto expr = [&](std::size_t d) -> const ormel::ast::type_expr& {
    return *body[d].def.expr;
  };
  ormel::json_null::nulls q_first;
  EXPECT_THROW(q_first.add({body[0]}), std::logic_error);
  ormel::json_null::nulls j_only;
  j_only.add({body[1]});
  EXPECT_TRUE(j_only.element_can_be_null(expr(0)));
  EXPECT_THROW(j_only.can_be_null(expr(2)), std::logic_error);
  // predefined names and type parameters are no definitions
  EXPECT_TRUE(j_only.can_be_null(expr(3)));
  EXPECT_EQ(j_only.resolve(expr(4)).kind, ormel::json_null::nulls::resolved::never_null);
}

// The rule that the check builds over a body as written serves the groups of its expansion,
// which add the definitions that the expansion made: it answers as a rule built over them.
TEST(JsonNull, TheRuleOfTheBodyAsWrittenServesItsExpansion) {
  for (const char* schema : {
           "type 'a n = 'a nullable\ntype j = abstract\ntype r = { ?x : j list n; ?y : int n "
           "option; ?z : j option }",
           "type 'a id = 'a\ntype 'a o = 'a id option\ntype r = { ?a : abstract o; ~b : unit "
           "id; ?c : int id o }",
           "type 'a p = { ?a : 'a option; b : 'a p list }\ntype q = unit p\ntype s = int p",
           "type 'a e <ocaml module=\"E\"> = abstract\ntype r = { ?x : int e option; ?y : "
           "int e }",
       }) {
    auto body = ormel::util::load_string(schema).first.body;
    auto shared = ormel::json_null::refuse_ambiguous_nullables(body, annotated);
    const auto expanded = ormel::expand::expand_module_body(body, "_", true).first;
    ormel::json_null::nulls fresh(annotated);
    for (const auto& group : ormel::util::tsort(expanded)) {
      shared.add(group.items);
      fresh.add(group.items);
    }
    for (const auto& item : expanded) {
      const auto& t = *item.def.expr;
      EXPECT_EQ(shared.can_be_null(t), fresh.can_be_null(t)) << schema << ": " << item.def.name;
      EXPECT_EQ(shared.element_can_be_null(t), fresh.element_can_be_null(t))
          << schema << ": " << item.def.name;
    }
  }
}

// The message of the refusal, or "" when the schema passes.
std::string refusal(const std::string& schema) {
  const auto loaded = ormel::util::load_string(schema);
  try {
    ormel::json_null::refuse_ambiguous_nullables(loaded.first.body, annotated);
  } catch (const ormel::ast::Ormel_error& e) {
    return e.what();
  }
  return "";
}

constexpr const char* why =
    " can be null in JSON (unit, abstract, nullable, or a name for one): null would stand both "
    "for the absent value and for the element's own null, which JSON cannot tell apart";

TEST(JsonNull, RefusesTheNullableWhoseElementCanBeNull) {
  const struct {
    const char* schema;
    const char* where;  // the location of the nullable refused
  } cases[] = {
      {"type r = { un : unit nullable; an : abstract nullable }", "characters 15-29"},
      {"type t = int nullable nullable", "characters 8-30"},
      {"type r = { ?uno : unit nullable option }", "characters 17-31"},
      // behind names, wraps and aliases of parameterized types
      {"type u = unit\ntype t = u nullable", "line 2, characters 8-19"},
      {"type t = unit wrap nullable", "characters 8-27"},
      {"type j = abstract wrap\ntype t = j nullable", "line 2, characters 8-19"},
      // a definition that is abstract without another module is any JSON value
      {"type j = abstract\ntype t = j nullable", "line 2, characters 8-19"},
      {"type a = b wrap\ntype b = int nullable\ntype t = a nullable", "line 3, characters 8-19"},
      {"type 'a id = 'a\ntype t = unit id nullable", "line 2, characters 8-25"},
      {"type 'a n = 'a nullable\ntype t = int n nullable", "line 2, characters 8-23"},
      // inside lists, tuples, sums and records, in a definition with parameters too
      {"type t = (int * abstract nullable) list", "characters 15-33"},
      {"type t = [ A | B of unit nullable option ]", "characters 19-33"},
      {"type t = { x : { y : unit nullable } list }", "characters 20-34"},
      {"type 'a t = { x : 'a; y : unit nullable }", "characters 25-39"},
  };
  for (const auto& c : cases) {
    const auto message = refusal(c.schema);
    EXPECT_NE(message.find(c.where), std::string::npos) << c.schema << "\n" << message;
    EXPECT_NE(message.find(std::string(":\nThe element of this nullable") + why), std::string::npos)
        << c.schema << "\n"
        << message;
  }
}

TEST(JsonNull, RefusesTheApplicationThatPutsANullUnderANullableParameter) {
  const struct {
    const char* schema;
    const char* where;  // the location of the application refused
    const char* parameter;
  } cases[] = {
      {"type 'a n = 'a nullable\ntype t = unit n", "line 2, characters 8-15",
       "Type n puts its parameter 'a"},
      {"type 'a r = { x : 'a nullable }\ntype t = { y : abstract r }", "line 2, characters 14-25",
       "Type r puts its parameter 'a"},
      // through wraps, other parameterized types and names of null values
      {"type 'a w = 'a wrap nullable\ntype u = unit\ntype t = u w list", "line 3, characters 8-12",
       "Type w puts its parameter 'a"},
      {"type 'a n = 'a nullable\ntype 'b m = 'b n list\ntype t = int nullable m",
       "line 3, characters 8-23", "Type m puts its parameter 'b"},
      {"type ('a, 'b) p = ('a * 'b nullable)\ntype t = (unit, unit) p", "line 2, characters 9-23",
       "Type p puts its parameter 'b"},
  };
  for (const auto& c : cases) {
    const auto message = refusal(c.schema);
    EXPECT_NE(message.find(c.where), std::string::npos) << c.schema << "\n" << message;
    EXPECT_NE(message.find(std::string(":\n") + c.parameter +
                           " under a nullable, and the argument given for it" + why),
              std::string::npos)
        << c.schema << "\n"
        << message;
  }
}

TEST(JsonNull, AcceptsNullablesOfValuesThatAreNeverNull) {
  for (const char* schema : {
           "type t = int nullable",
           "type r = { ?x : int nullable option; ~d : int nullable; n : int nullable option }",
           "type t = unit option\ntype u = unit list nullable\ntype v = [ Null ] nullable",
           // a parameter that is a nullable's element, given arguments that are never null
           "type 'a n = 'a nullable",
           "type 'a n = 'a nullable\ntype 'b m = 'b n\ntype t = int m\ntype u = unit option n",
           "type 'a n = 'a nullable\ntype 'a l = 'a list n\ntype t = unit l",
           // a type defined outside the schema, whose JSON its own module writes
           "type ext <ocaml module=\"Ext\"> = abstract\ntype t = ext nullable",
           "type 'a ext1 <ocaml module=\"Ext1\"> = abstract\ntype 'a n = 'a nullable\n"
           "type t = int ext1 n",
           // a cycle through a wrap stands for no value
           "type a = b wrap\ntype b = a\ntype t = a nullable",
       })
    EXPECT_EQ(refusal(schema), "") << schema;
}

}  // namespace

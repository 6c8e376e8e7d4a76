#include "ormel/json_null.h"

#include <gtest/gtest.h>

#include "ormel/util.h"

namespace {

// Here a definition with an annotation stands for a type of another module.
bool annotated(const ormel::ast::type_def& d) { return !d.annot.empty(); }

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

#include "ormel/check.h"

#include <gtest/gtest.h>

#include "ormel/lexer.h"
#include "ormel/parser.h"

namespace {

// The message of the first fault of the schema, or "" when it passes.
std::string check_text(const std::string& text) {
  ormel::lexer::lexbuf lb(text);
  ormel::lexer::init_fname(lb, "x.ormel", 1);
  const auto m = ormel::parser::full_module(ormel::lexer::token, lb);
  try {
    ormel::check::check(m.body);
  } catch (const ormel::ast::Ormel_error& e) {
    return e.what();
  }
  return "";
}

struct check_case {
  std::string schema, message;
};

void expect_messages(const std::vector<check_case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(check_text(c.schema), c.message) << c.schema;
}

TEST(Check, NamesAndArities) {
  expect_messages({
      {"", ""},
      {"type int = string",
       "File \"x.ormel\", line 1, characters 0-17:\n"
       "int is a predefined type, it cannot be redefined."},
      {"type list = int",
       "File \"x.ormel\", line 1, characters 0-15:\n"
       "list is a predefined type, it cannot be redefined."},
      // every naming fault comes before any fault of an expression
      {"type u = foo\ntype t = int\ntype t = string",
       "File \"x.ormel\", line 3, characters 0-15:\nType t is defined for the second time."},
      {"type t = foo", "File \"x.ormel\", line 1, characters 8-12:\nUndefined type foo"},
      {"type ('a, 'b) t = int type u = int t",
       "File \"x.ormel\", line 1, characters 30-36:\n"
       "Type t was defined to take 2 parameters, but 1 argument is given."},
      {"type ('a, 'b) t = int type u = (int, int, int) t",
       "File \"x.ormel\", line 1, characters 31-48:\n"
       "Type t was defined to take 2 parameters, but 3 arguments are given."},
      {"type 'a t = int type u = { x : t }",
       "File \"x.ormel\", line 1, characters 30-32:\n"
       "Type t was defined to take 1 parameters, but 0 argument is given."},
      // a name's own lookup comes before its arguments
      {"type t = foo bar", "File \"x.ormel\", line 1, characters 8-16:\nUndefined type bar"},
  });
}

TEST(Check, VariablesSharedAndDuplicates) {
  expect_messages({
      {"type 'a t = { x : 'b }",
       "File \"x.ormel\", line 1, characters 18-20:\nUnbound type variable 'b"},
      {"type ('a, 'b) t = { x : 'b }", ""},
      // the shared check comes before the unbound variable inside it
      {"type 'a t = 'b shared",
       "File \"x.ormel\", line 1, characters 12-21:\nShared type cannot be polymorphic"},
      {"type t = int shared", ""},
      {"type t = { a : int; b : int; a : string }",
       "File \"x.ormel\", line 1, characters 29-39:\nMultiple definitions of the same field a"},
      {"type t = [ A | B of int | A ]",
       "File \"x.ormel\", line 1, characters 26-27:\n"
       "Multiple definitions of the same variant constructor A"},
      // the first repeat in writing order, after the items before it are checked
      {"type t = { b : int; a : int; b : int; a : int }",
       "File \"x.ormel\", line 1, characters 29-36:\nMultiple definitions of the same field b"},
      {"type t = { a : foo; a : int }",
       "File \"x.ormel\", line 1, characters 14-18:\nUndefined type foo"},
      {"type t = { a : int; a : foo }",
       "File \"x.ormel\", line 1, characters 20-27:\nMultiple definitions of the same field a"},
      {"type t = [ A of foo | A ]",
       "File \"x.ormel\", line 1, characters 15-19:\nUndefined type foo"},
      {"type t = [ A ] type u = [ A ] type r = { a : int } type s = { a : t }", ""},
      // written fields are not compared with inherited ones
      {"type r = { a : int } type s = { inherit r; a : string }", ""},
  });
}

// Past a few items the repeats are found another way: still the first repeat in writing order.
TEST(Check, DuplicatesAmongManyItems) {
  const auto message_of = [](const std::string& schema) {
    const std::string text = check_text(schema);
    return text.substr(text.find(":\n") + 2);
  };
  std::string fields, variants;
  for (int i = 0; i < 20; ++i) {
    fields += "f" + std::to_string(i) + " : int; ";
    variants += " | V" + std::to_string(i);
  }
  EXPECT_EQ(check_text("type t = { " + fields + "} type u = [ W" + variants + " ]"), "");
  EXPECT_EQ(message_of("type t = { " + fields + "f7 : int; f3 : int }"),
            "Multiple definitions of the same field f7");
  EXPECT_EQ(message_of("type t = [ W" + variants + " | V9 | V2 ]"),
            "Multiple definitions of the same variant constructor V9");
}

TEST(Check, Inheritance) {
  expect_messages({
      {"type t = { inherit u } type u = [ A ]",
       "File \"x.ormel\", line 1, characters 9-22:\nCannot inherit from non-record type"},
      {"type t = [ inherit u ] type u = { x : int }",
       "File \"x.ormel\", line 1, characters 9-22:\nCannot inherit from non-variant type"},
      {"type t = { inherit (int * int) }",
       "File \"x.ormel\", line 1, characters 9-32:\nCannot inherit from non-record type"},
      {"type t = [ inherit int list ]",
       "File \"x.ormel\", line 1, characters 9-29:\nCannot inherit from non-variant type"},
      {"type 'a t = { inherit 'a }",
       "File \"x.ormel\", line 1, characters 12-26:\nCannot inherit from a type variable"},
      // the fault lies in u, but is reported at the record that inherits
      {"type t = { x : int; inherit u } type u = { inherit v } type v = (int * int)",
       "File \"x.ormel\", line 1, characters 9-31:\nCannot inherit from non-record type"},
      {"type t = { inherit t }", "File \"x.ormel\", line 1, characters 9-22:\nCyclic inheritance"},
      {"type t = { inherit u } type u = { inherit v } type v = { inherit u }",
       "File \"x.ormel\", line 1, characters 9-22:\nCyclic inheritance"},
      // an undefined name met while following is located at that name
      {"type t = { inherit u } type u = { inherit nothing }",
       "File \"x.ormel\", line 1, characters 41-49:\nUndefined type nothing"},
      // diamonds, aliases and scalars pass
      {"type d = { inherit b; inherit c } type b = { inherit a } type c = { inherit a } "
       "type a = { x : int }",
       ""},
      {"type t = { inherit u } type u = v type v = { x : int }", ""},
      {"type t = { inherit int } type u = [ inherit a ] type a = abstract", ""},
      // nested records are checked after the items around them
      {"type t = { inherit u; x : { inherit (int * int) } } type u = [ A ]",
       "File \"x.ormel\", line 1, characters 26-49:\nCannot inherit from non-record type"},
  });
}

// Inheritance chains are followed without deep recursion, and each definition once.
TEST(Check, LongAndDiamondShapedChains) {
  const int n = 100000;
  std::string chain;
  for (int i = 0; i < n; ++i)
    chain += "type r" + std::to_string(i) + " = { inherit r" + std::to_string(i + 1) + " }\n";
  chain += "type r" + std::to_string(n) + " = { x : int }\n";
  EXPECT_EQ(check_text(chain), "");

  std::string diamonds = "type d0 = { x : int }\n";
  for (int i = 1; i <= 60; ++i)
    diamonds += "type d" + std::to_string(i) + " = { inherit d" + std::to_string(i - 1) +
                "; inherit d" + std::to_string(i - 1) + " }\n";
  EXPECT_EQ(check_text(diamonds), "");
}

}  // namespace

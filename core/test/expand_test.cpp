#include "ormel/expand.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "loaded_text.h"
#include "ormel/expand_names.h"

namespace {

using ormel::util::load_options;
using ormel_test::loaded_text;

const load_options expand{.expand = true};
const load_options keep{.expand = true, .keep_parametrized = true};
const load_options debug{.expand = true, .debug_names = true};

struct expand_case {
  std::string schema;
  load_options options;
  std::string loaded;
};

void expect_loaded(const std::vector<expand_case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(loaded_text(c.schema, c.options), c.loaded) << c.schema;
}

TEST(Expand, GeneratedDefinitionsInOrderOfCreation) {
  expect_loaded({
      {"type t = int list list", expand,
       "\ntype t = _2\ntype _1 = int list\ntype _2 = _1 list\n_1 <- list 1\n_2 <- list 1\n"},
      {"type t = int list list", debug,
       "\ntype t = @(@(int list) list)\ntype @(int list) = int list\n"
       "type @(@(int list) list) = @(int list) list\n"
       "@(@(int list) list) <- list 1\n@(int list) <- list 1\n"},
      // an application met again inside its own body refers to its definition
      {"type 'a tree = { value : 'a; children : 'a tree list } type t = int tree", expand,
       "\ntype t = _1\ntype _1 = { value: int; children: _2 }\ntype _2 = _1 list\n"
       "_1 <- tree 1\n_2 <- list 1\n"},
      {"type 'a tree = { value : 'a; children : 'a tree list }", keep,
       "\ntype 'a tree = { value: 'a; children: 'a _1 }\ntype 'a _1 = 'a tree list\n_1 <- list "
       "1\n"},
      // arguments first
      {"type ('a, 'b) pair = ('a * 'b) type t = (int, string list) pair", expand,
       "\ntype t = _2\ntype _1 = string list\ntype _2 = (int * _1)\n_1 <- list 1\n_2 <- pair 2\n"},
      {"type 'a t = abstract type u = int t", expand,
       "\ntype u = _1\ntype _1 = int t\n_1 <- t 1\n"},
      {"type 'a id = 'a type u = int id <ocaml x>", expand,
       "\ntype u = _1\ntype _1 = int\n_1 <- id 1\n"},
      // taken names are skipped
      {"type _2 = int type t = int list option", expand,
       "\ntype _2 = int\ntype t = _3\ntype _1 = int list\ntype _3 = _1 option\n"
       "_1 <- list 1\n_3 <- option 1\n"},
      // a dropped definition's name is free, yet an application of it is the same each time
      {"type 'a _1 = 'a list type x = int _1 type y = int _1", expand,
       "\ntype x = _1\ntype y = _1\ntype _1 = _2\ntype _2 = int list\n_1 <- _1 1\n_2 <- list 1\n"},
      // nothing to expand; a definition with parameters is dropped unless kept
      {"type u = t type t = int type 'a p = 'a", expand, "\ntype u = t\ntype t = int\n"},
      {"type 'a p = 'a foo type 'a foo = int", keep, "\ntype 'a p = 'a foo\ntype 'a foo = int\n"},
      {"", expand, ""},
  });
}

TEST(Expand, VariablesBecomeLetters) {
  expect_loaded({
      {"type ('a, 'b) pair = ('a * 'b) type 'x v = ('x, int) pair", keep,
       "\ntype ('a, 'b) pair = ('a * 'b)\ntype 'x v = 'x _1\ntype 'a _1 = ('a * int)\n"
       "_1 <- pair 2\n"},
      {"type 'x w = ('x * 'x) list type ('y, 'z) w2 = ('y * 'z) list "
       "type ('p, 'q) w3 = ('q * 'p) list",
       keep,
       "\ntype 'x w = 'x _1\ntype ('y, 'z) w2 = ('y, 'z) _2\ntype ('p, 'q) w3 = ('q, 'p) _2\n"
       "type 'a _1 = ('a * 'a) list\ntype ('a, 'b) _2 = ('a * 'b) list\n"
       "_1 <- list 1\n_2 <- list 1\n"},
  });
  const struct {
    int i;
    std::string letter;
  } letters[] = {{0, "a"}, {25, "z"}, {26, "a1"}, {27, "b1"}, {51, "z1"}, {52, "a2"}};
  for (const auto& l : letters) EXPECT_EQ(ormel::expand::var_of_int(l.i), l.letter);
}

TEST(Expand, AnnotationsTellApplicationsApart) {
  expect_loaded({
      // locations do not count, annotations do
      {"type t = (int list * int list * int list <json x>)", expand,
       "\ntype t = (_1 * _1 * _2)\ntype _1 = int list\ntype _2 = int list <json x>\n"
       "_1 <- list 1\n_2 <- list 1\n"},
      // the application's values win over the definition's
      {"type 'a r = { a : 'a } <json x=\"d\" y=\"d\"> type t = int r <json x=\"app\" z=\"1\">",
       expand, "\ntype t = _1\ntype _1 = { a: int } <json x=\"app\" z=\"1\" y=\"d\">\n_1 <- r 1\n"},
  });
}

TEST(Expand, OtherPrefixes) {
  const auto [m, origins] = ormel::util::load_string("type t = int list option");
  const auto [body, table] = ormel::expand::expand_module_body(m.body, "x");
  ASSERT_EQ(body.size(), 3u);
  EXPECT_EQ(body[1].def.name, "x1");
  EXPECT_EQ(body[2].def.name, "x2");
  // The origin's arguments name the other generated definitions by their final names.
  const auto& origin = table.at("x2");
  EXPECT_EQ(origin.constructor, "option");
  ASSERT_EQ(origin.args.size(), 1u);
  EXPECT_EQ(std::get<ormel::ast::Name>(*origin.args[0]).inst.name, "x1");
}

// A body moved in is let go: the expansion keeps no tree as written, so that a caller done with
// them does not hold the schema twice.
TEST(Expand, LetsTheWrittenTreesGo) {
  auto [m, origins] = ormel::util::load_string(
      "type 'a p = { v : 'a list } type t = { x : int p; y : string list }");
  std::vector<std::weak_ptr<const ormel::ast::type_expr>> written;
  for (const auto& item : m.body) written.emplace_back(item.def.expr);
  const auto [body, table] = ormel::expand::expand_module_body(std::move(m.body), "_", true);
  ASSERT_EQ(body.size(), 6u);
  for (const auto& w : written) EXPECT_TRUE(w.expired());
}

// Recursion that passes a parameter on inside a larger argument has no finite expansion: it
// fails at that application before anything is expanded, whether or not its definition is
// applied. Recursion that only passes parameters on as they are, or constant arguments, expands.
TEST(Expand, RefusesEverGrowingApplications) {
  const std::string never_ends =
      "this application passes one of its parameters on inside a larger argument, so every "
      "expansion makes a larger one and the expansion never ends";
  const std::string self = "Cannot expand type t: " + never_ends;
  expect_loaded({
      {"type 'a t = { x : 'a list t option } type u = int t", expand,
       "Ormel_error: File \"\", line 1, characters 18-27:\n" + self},
      {"type 'a t = { x : ('a * 'a) t option } type u = int t", expand,
       "Ormel_error: File \"\", line 1, characters 18-29:\n" + self},
      {"type 'a t = { x : ('a * 'a) t option }", keep,
       "Ormel_error: File \"\", line 1, characters 18-29:\n" + self},
      {"type 'a r = { a : 'a } r", keep,
       "Ormel_error: File \"\", line 1, characters 12-24:\n"
       "Cannot expand type r: " +
           never_ends},
      // through another definition, which leads back
      {"type 'a t = 'a u option type 'a u = { y : 'a list t } type v = int t", expand,
       "Ormel_error: File \"\", line 1, characters 42-51:\n"
       "Cannot expand type u: this application of t passes one of its parameters on inside a "
       "larger argument, and t leads back to u, so every expansion makes a larger one and the "
       "expansion never ends"},
      // never applied, so never expanded
      {"type 'a t = { x : 'a list t option } type u = int", expand, "\ntype u = int\n"},
      {"type ('a, 'b) t = [ A of ('b, 'a) t | B of 'a ] type u = (int, string) t", expand,
       "\ntype u = _1\ntype _1 = [ A of _2 | B of int ]\n"
       "type _2 = [ A of _1 | B of string ]\n_1 <- t 2\n_2 <- t 2\n"},
      {"type 'a t = [ A of int t | B of 'a ] type u = string t", expand,
       "\ntype u = _1\ntype _1 = [ A of _2 | B of string ]\ntype _2 = [ A of _2 | B of int ]\n"
       "_1 <- t 1\n_2 <- t 1\n"},
  });
}

// An expansion that multiplies at every level stops, at the outermost application, once it has
// made a hundred type expressions for each one written (and ten thousand more).
TEST(Expand, RefusesExpansionsOutOfProportion) {
  std::string doubling = "type 'a t0 = 'a list\n";
  for (int i = 1; i <= 16; ++i)
    doubling += fmt::format("type 'a t{} = 'a t{} t{}\n", i, i - 1, i - 1);
  doubling += "type u = int t16\n";
  const std::string limit = "(100 for each type expression of the schema, and 10000 more)";
  // The written trees count as written, those expanded before the refusal (r) included.
  const std::string around =
      "type r = { a : int list; b : (string * float option) list; c : [ A | B of int ] }\n" +
      doubling + "type s = { x : int option list; y : (int * int) }\n";
  expect_loaded({
      {around, expand,
       "Ormel_error: File \"\", line 19, characters 8-16:\nCannot expand this application of "
       "type t16: its expansion makes more than 16900 type expressions " +
           limit},
      {doubling, expand,
       "Ormel_error: File \"\", line 18, characters 8-16:\nCannot expand this application of "
       "type t16: its expansion makes more than 15200 type expressions " +
           limit},
      {doubling, keep,
       "Ormel_error: File \"\", line 12, characters 14-24:\nCannot expand this application of "
       "type t10: its expansion makes more than 15200 type expressions " +
           limit},
  });
}

// The limit counts an application's key with the keys of the applications inside it, whatever
// names their definitions are given: here the outer key is the inner one and eight bytes.
TEST(Expand, RefusesApplicationsLongerThanTheLimitWithTheirInnerKeys) {
  const auto name = [](std::size_t key_size) { return "n" + std::string(key_size - 17, 'x'); };
  const auto schema = [&](std::size_t key_size) {
    return "type " + name(key_size) + " = int type t = " + name(key_size) + " list list";
  };
  const std::string accepted = loaded_text(schema(100000), expand);
  EXPECT_TRUE(accepted.ends_with(name(100000) +
                                 " list\ntype _2 = _1 list\n_1 <- list 1\n_2 <- list 1\n"))
      << accepted.substr(0, 200);
  EXPECT_EQ(loaded_text(schema(100001), expand),
            "Ormel_error: File \"\", line 1, characters 100005-200001:\nCannot expand this "
            "application of type list: its expansion nests more than 1500 levels deep or makes an "
            "application longer than 100000 bytes (a type applied to ever-growing arguments in its "
            "own definition has no finite expansion)");
}

}  // namespace

#include "ormel/inherit.h"

#include <gtest/gtest.h>

#include "loaded_text.h"
#include "ormel/lexer.h"
#include "ormel/parser.h"
#include "ormel/print.h"

namespace {

using ormel::util::load_options;
using ormel_test::loaded_text;

const load_options both{.inherit_fields = true, .inherit_variants = true};
const load_options fields_only{.inherit_fields = true};
const load_options variants_only{.inherit_variants = true};

struct inherit_case {
  std::string schema;
  load_options options;
  std::string loaded;
};

TEST(Inherit, SplicesFieldsAndVariants) {
  const inherit_case cases[] = {
      // a written field after the clause replaces the inherited one at its own position...
      {"type t = { inherit q; x : string } type q = { x : int; y : int }", both,
       "\ntype t = { y: int; x: string }\ntype q = { x: int; y: int }\n"},
      // ...and one before the clause is replaced by the inherited one, at the clause
      {"type t = { x : string; inherit q } type q = { x : int; y : int }", both,
       "\ntype t = { x: int; y: int }\ntype q = { x: int; y: int }\n"},
      {"type t = [ inherit s | B ] type s = [ A | B of int ]", both,
       "\ntype t = [ A | B ]\ntype s = [ A | B of int ]\n"},
      // through several levels, with no clause left
      {"type a = { inherit b; z : int } type b = { inherit c; y : int } type c = { x : int }", both,
       "\ntype a = { x: int; y: int; z: int }\ntype b = { x: int; y: int }\ntype c = { x: int }\n"},
      // the second of two clauses naming one record keeps its fields
      {"type t = { inherit q; w : int; inherit q } type q = { x : int }", both,
       "\ntype t = { w: int; x: int }\ntype q = { x: int }\n"},
      // parameters are replaced by the clause's arguments, also through an alias
      {"type r = { inherit (int, string) alias } type ('x, 'y) alias = ('x, 'y) p "
       "type ('a, 'b) p = { a : 'a; b : 'b list; c : ('a * 'b) option }",
       both,
       "\ntype r = { a: int; b: string list; c: (int * string) option }\n"
       "type ('x, 'y) alias = ('x, 'y) p\n"
       "type ('a, 'b) p = { a: 'a; b: 'b list; c: ('a * 'b) option }\n"},
      // a clause through an alias of a definition that has clauses of its own
      {"type v = { inherit w; y : int } type w = u type u = { inherit q } type q = { x : int }",
       both,
       "\ntype v = { x: int; y: int }\ntype w = u\ntype u = { x: int }\ntype q = { x: int }\n"},
      // records written in place are expanded too
      {"type t = { f : { inherit q } list } type q = { x : int }", both,
       "\ntype t = { f: { x: int } list }\ntype q = { x: int }\n"},
      {"type t = [ A of (int * [ inherit s ]) option ] type s = [ B ]", both,
       "\ntype t = [ A of (int * [ B ]) option ]\ntype s = [ B ]\n"},
      // a flag that is off leaves the clauses of its kind as written
      {"type t = { inherit q } type u = [ inherit s ] type q = { x : int } type s = [ A ]",
       variants_only,
       "\ntype t = { inherit q }\ntype u = [ A ]\ntype q = { x: int }\ntype s = [ A ]\n"},
      {"type t = { inherit q } type u = [ inherit s ] type q = { x : int } type s = [ A ]",
       fields_only,
       "\ntype t = { x: int }\ntype u = [ inherit s ]\ntype q = { x: int }\ntype s = [ A ]\n"},
      {"type t = { inherit q } type q = { x : int }",
       {},
       "\ntype t = { inherit q }\ntype q = { x: int }\n"},
      // scalars pass the checks but cannot be inherited
      {"type t = { inherit int }", both, "Failure: Cannot inherit from type int"},
      {"type t = [ inherit u ] type u = v type v = abstract", both,
       "Failure: Cannot inherit from type abstract"},
      // the first definition in source order reports, whatever was expanded ahead of it
      {"type t = { inherit u } type v = { inherit string } type u = int", both,
       "Failure: Cannot inherit from type int"},
      {"type v = { inherit w } type w = string type t = { inherit u } type u = int", both,
       "Failure: Cannot inherit from type string"},
      {"type t = { inherit u; inherit w } type u = { inherit int } type w = { inherit string }",
       both, "Failure: Cannot inherit from type int"},
  };
  for (const auto& c : cases) EXPECT_EQ(loaded_text(c.schema, c.options), c.loaded) << c.schema;
}

// What the checks let through no longer; the inheritance reports it all the same.
TEST(Inherit, FailsOnUncheckedBodies) {
  const struct {
    std::string schema;
    bool fields, variants;
    std::string message;
  } cases[] = {
      {"type t = { inherit s } type s = [ A ]", false, true, "Not a record type"},
      {"type t = [ inherit r ] type r = { x : int }", true, false, "Not a sum type"},
      {"type t = { inherit nothing }", true, true, "Missing type definition for nothing"},
  };
  for (const auto& c : cases) {
    ormel::lexer::lexbuf lb(c.schema);
    const auto m = ormel::parser::full_module(ormel::lexer::token, lb);
    try {
      ormel::inherit::expand_module_body(m.body, c.fields, c.variants);
      ADD_FAILURE() << c.schema;
    } catch (const ormel::Failure& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST(Inherit, SplicedFieldsKeepTheirLocations) {
  const auto [m, origins] =
      ormel::util::load_string("type t = { inherit q }\ntype q = { x : int }", both);
  const auto& t = std::get<ormel::ast::Record>(*m.body[0].def.expr);
  const auto& q = std::get<ormel::ast::Record>(*m.body[1].def.expr);
  EXPECT_EQ(std::get<ormel::ast::Field>(t.fields[0]).loc,
            std::get<ormel::ast::Field>(q.fields[0]).loc);
}

TEST(Inherit, LongAndDiamondShapedChains) {
  const int n = 20000;
  std::string chain;
  for (int i = 0; i < n; ++i)
    chain += "type r" + std::to_string(i) + " = { inherit r" + std::to_string(i + 1) + " }\n";
  chain += "type r" + std::to_string(n) + " = { x : int }\n";
  const auto [m, origins] = ormel::util::load_string(chain, both);
  EXPECT_EQ(std::get<ormel::ast::Record>(*m.body[0].def.expr).fields.size(), 1u);

  // each link passes its parameter on
  std::string passing = "type u = { inherit int r0 }\n";
  for (int i = 0; i < n; ++i)
    passing +=
        "type 'a r" + std::to_string(i) + " = { inherit 'a r" + std::to_string(i + 1) + " }\n";
  passing += "type 'a r" + std::to_string(n) + " = { x : 'a }\n";
  const auto [pm, porigins] = ormel::util::load_string(passing, both);
  EXPECT_EQ(ormel::print::string_of_type_expr(*pm.body[0].def.expr), "{ x: int }");

  // every link inherits twice, with arguments built anew by each clause
  std::string growing = "type 'a g0 = { x : 'a }\n";
  for (int i = 1; i <= 60; ++i) {
    const std::string prev = std::to_string(i - 1);
    growing += "type 'a g" + std::to_string(i) + " = { inherit ('a * int) g" + prev +
               "; inherit ('a * int) g" + prev + " }\n";
  }
  growing += "type t = { inherit string g60 }\n";
  const auto [gm, gorigins] = ormel::util::load_string(growing, both);
  EXPECT_EQ(std::get<ormel::ast::Record>(*gm.body.back().def.expr).fields.size(), 1u);
  // with the flag off the clauses stay, and are still followed, once each
  const auto [km, korigins] = ormel::util::load_string(growing, {.inherit_variants = true});
  EXPECT_EQ(ormel::print::string_of_type_expr(*km.body.back().def.expr), "{ inherit string g60 }");

  std::string diamonds = "type d0 = { x : int }\n";
  for (int i = 1; i <= 60; ++i) {
    const std::string prev = std::to_string(i - 1);
    diamonds += "type 'a e" + prev + " = { inherit d" + prev + " }\n";
    diamonds +=
        "type d" + std::to_string(i) + " = { inherit d" + prev + "; inherit int e" + prev + " }\n";
  }
  const auto [dm, dorigins] = ormel::util::load_string(diamonds, both);
  EXPECT_EQ(std::get<ormel::ast::Record>(*dm.body.back().def.expr).fields.size(), 1u);
}

// Each argument is rebuilt once: nested applications of one-parameter types take time linear
// in their depth, not doubling with each level.
TEST(Inherit, NestedApplicationsOfOneArgument) {
  std::string applied = "int";
  for (int i = 0; i < 500; ++i) applied += " t";
  const auto [m, origins] =
      ormel::util::load_string("type 'a t = { x : 'a } type u = " + applied, both);
  EXPECT_EQ(ormel::print::string_of_type_expr(*m.body[1].def.expr), applied);
}

}  // namespace

#include "ormel/util.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <system_error>

#include "loaded_text.h"

namespace {

using ormel::ast::Ormel_error;
using ormel::util::load_options;

const std::string data = ORMEL_TEST_DATA;

std::string error_of(const std::function<void()>& load) {
  try {
    load();
  } catch (const Ormel_error& e) {
    return e.what();
  }
  return "";
}

std::size_t open_files() {
  const std::filesystem::directory_iterator fds("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

TEST(Loader, FileNamesAndLineNumbers) {
  const std::string bad = "type t = int\ntype u = ";
  const struct {
    std::function<void()> load;
    std::string message;
  } cases[] = {
      {[&] { ormel::util::load_string(bad); }, "File \"\", line 2, characters 9-9:\n"},
      {[&] { ormel::util::load_string(bad, {.pos_fname = "given", .pos_lnum = 10}); },
       "File \"given\", line 11, characters 9-9:\n"},
      {[&] {
         std::istringstream in(bad);
         ormel::util::read_channel(in);
       },
       "File \"\", line 2, characters 9-9:\n"},
      {[&] {
         std::istringstream in(bad);
         auto* saved = std::cin.rdbuf(in.rdbuf());
         try {
           ormel::util::read_channel(std::cin);
         } catch (...) {
           std::cin.rdbuf(saved);
           throw;
         }
       },
       "File \"<stdin>\", line 2, characters 9-9:\n"},
      {[&] { ormel::util::load_file(data + "/util_syntax_error.ormel"); },
       "File \"" + data + "/util_syntax_error.ormel\", line 3, characters 0-0:\n"},
      {[&] { ormel::util::load_file(data + "/util_syntax_error.ormel", {.pos_fname = "x"}); },
       "File \"x\", line 3, characters 0-0:\n"},
  };
  for (const auto& c : cases) EXPECT_TRUE(error_of(c.load).starts_with(c.message)) << c.message;
}

TEST(Loader, ClosesFilesOnEveryPath) {
  const std::size_t before = open_files();
  EXPECT_THROW(ormel::util::load_file(data + "/util_missing.ormel"), std::system_error);
  EXPECT_THROW(ormel::util::load_file(data + "/util_syntax_error.ormel"), Ormel_error);
  EXPECT_THROW(ormel::util::load_file(data), std::system_error);
  // Reading fails at once (the address 0 is not mapped): an error, never an empty schema.
  EXPECT_THROW(ormel::util::load_file("/proc/self/mem"), std::system_error);
  EXPECT_NO_THROW(ormel::util::load_file(data + "/util_ok.ormel"));
  EXPECT_EQ(open_files(), before);
}

TEST(Loader, PassesRunOnlyWhenAsked) {
  const std::string schema = "type t = { inherit r } type r = { x : int list }";
  EXPECT_EQ(ormel_test::loaded_text(schema, {}),
            "\ntype t = { inherit r }\ntype r = { x: int list }\n");
  EXPECT_EQ(ormel_test::loaded_text(schema, {.expand = true, .inherit_fields = true}),
            "\ntype t = { x: _1 }\ntype r = { x: _1 }\ntype _1 = int list\n_1 <- list 1\n");
}

// Annotations are validated last, where inheritance and expansion have put them.
TEST(Loader, ValidatesAnnotationsOfTheFinalTree) {
  const ormel::annot::annot_schema schema = {
      {"json", {{ormel::annot::annot_target::Field, "name"}}}};
  const load_options validate{.annot_schema = schema, .inherit_fields = true};
  EXPECT_EQ(error_of([&] {
              ormel::util::load_string(
                  "type t = { inherit r } type r = { x <json name=\"y\"> : int }", validate);
            }),
            "");
  EXPECT_EQ(error_of([&] { ormel::util::load_string("type t = int <json name=\"y\">", validate); }),
            "File \"\", line 1, characters 19-27:\n"
            "Invalid or misplaced annotation <json ... name... >");
  EXPECT_EQ(error_of([&] { ormel::util::load_string("type t = int <json name=\"y\">"); }), "");
}

TEST(Loader, SortsDefinitionsUsedFirst) {
  const struct {
    std::string schema, groups;
  } cases[] = {
      {"", ""},
      {"type t1 = t2 list type t2 = int", "nonrec t2; nonrec t1; "},
      {"type a = b option type b = a list", "rec a b; "},
      {"type t = t list", "rec t; "},
      {"type a = [ A of (int * d) ] type d = { x : e } type e = d option type f = string",
       "rec d e; nonrec f; nonrec a; "},
  };
  for (const auto& c : cases) {
    std::string groups;
    for (const auto& g : ormel::util::tsort(ormel::util::load_string(c.schema).first.body)) {
      groups += g.is_cycle ? "rec" : "nonrec";
      for (const auto& item : g.items) groups += " " + item.def.name;
      groups += "; ";
    }
    EXPECT_EQ(groups, c.groups) << c.schema;
  }
}

const load_options every_pass{
    .expand = true, .keep_parametrized = true, .inherit_fields = true, .inherit_variants = true};

// Chains of definitions, each referring to the next or inheriting from it through an alias,
// do not exhaust the stack.
TEST(Loader, LongChainsOfDefinitions) {
  const int n = 100000;
  std::string lists, aliases = "type r = { inherit a0 }\n";
  for (int i = 0; i < n; ++i) {
    const std::string next = std::to_string(i + 1);
    lists += "type t" + std::to_string(i) + " = t" + next + " list\n";
    aliases += "type a" + std::to_string(i) + " = a" + next + "\n";
  }
  lists += "type t" + std::to_string(n) + " = int\n";
  aliases += "type a" + std::to_string(n) + " = { x : int }\n";

  // Expansion meets each definition on its own; it is left out here for speed.
  const auto [m, origins] =
      ormel::util::load_string(lists, {.inherit_fields = true, .inherit_variants = true});
  ASSERT_EQ(m.body.size(), n + 1u);
  const auto groups = ormel::util::tsort(m.body);
  EXPECT_EQ(groups.size(), m.body.size());
  EXPECT_EQ(groups.front().items[0].def.name, "t" + std::to_string(n));

  const auto [inherited, none] = ormel::util::load_string(aliases, every_pass);
  EXPECT_EQ(std::get<ormel::ast::Record>(*inherited.body[0].def.expr).fields.size(), 1u);
  EXPECT_EQ(ormel::util::tsort(inherited.body).size(), inherited.body.size());
}

// Expressions as deep as the parser takes load through every pass; one level more fails
// with a located message.
TEST(Loader, DeeplyNestedExpressions) {
  std::string lists = "type t = int", records = "type r = { inherit b; x : ", closing;
  for (int i = 0; i < 999; ++i) lists += " list";
  for (int i = 0; i < 998; ++i) {
    records += "{ y : ";
    closing += " }";
  }
  records += "int" + closing + " } type b = { z : (int * string) list }";
  EXPECT_EQ(ormel::util::load_string(lists + "\n" + records, every_pass).first.body.size(), 1003u);
  EXPECT_EQ(error_of([&] { ormel::util::load_string(lists + " list", every_pass); }),
            "File \"\", line 1, characters 8-5012:\n"
            "Type expression nested more than 1000 levels deep");
  // The same limit and message for a field, whatever pass would meet it first.
  std::string options = "type t = { f : int";
  for (int i = 0; i < 999; ++i) options += " option";
  EXPECT_EQ(error_of([&] { ormel::util::load_string(options + " }", every_pass); }),
            "File \"\", line 1, characters 9-7013:\n"
            "Type expression nested more than 1000 levels deep");
}

}  // namespace

namespace {

// A cycle of aliases stands for no type: it is named as such at the reference that closes it,
// the definitions followed in source order, whatever passes are asked for. A cycle that
// applies a type to a growing argument is named for that.
TEST(Loader, CyclesOfAliasesAreNamed) {
  const std::string cyclic = "Cyclic type definition";
  const std::string growing =
      "File \"\", line 1, characters 12-24:\nCannot expand type r: this application passes one "
      "of its parameters on inside a larger argument, so every expansion makes a larger one and "
      "the expansion never ends";
  const struct {
    std::string schema, error;
  } cases[] = {
      {"type a = a", "File \"\", line 1, characters 8-10:\n" + cyclic},
      {"type a = b\ntype b = a", "File \"\", line 2, characters 8-10:\n" + cyclic},
      {"type x = a\ntype a = b\ntype b = c\ntype c = b",
       "File \"\", line 4, characters 8-10:\n" + cyclic},
      {"type 'x a = 'x b\ntype 'x b = 'x a", "File \"\", line 2, characters 12-16:\n" + cyclic},
      {"type 'a r = { a : 'a } r", growing},
      // Recursion through a record or a built-in constructor is no cycle of aliases.
      {"type a = b\ntype b = { x : a }", ""},
      {"type l = l list\ntype o = p\ntype p = o option", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { ormel::util::load_string(c.schema); }), c.error) << c.schema;
    EXPECT_EQ(error_of([&] { ormel::util::load_string(c.schema, every_pass); }), c.error)
        << c.schema;
  }
}

// Parameterized aliases that each apply the one before to a pair of their parameter: an
// inherit clause that reaches the last link would splice a tree that doubles with every link.
// The inheritance is bounded as the expansion is, and refused at once; without a clause the
// chain is not followed at all.
TEST(Loader, InheritanceThroughGrowingAliasesIsBounded) {
  std::string chain = "type 'a t0 = { v : 'a }\n";
  for (int i = 1; i < 40; ++i) chain += fmt::format("type 'a t{} = ('a * 'a) t{}\n", i, i - 1);
  const load_options inherit{.inherit_fields = true, .inherit_variants = true};
  EXPECT_EQ(ormel::util::load_string(chain, inherit).first.body.size(), 40u);
  EXPECT_EQ(
      error_of([&] { ormel::util::load_string(chain + "type r = { inherit int t39 }", inherit); }),
      "File \"\", line 15, characters 14-27:\nCannot expand this application of type t13: "
      "its expansion makes more than 26100 type expressions (100 for each type expression "
      "of the schema, and 10000 more)");
}

// Records that each inherit the one before and add a field hold the square of the chain's
// length in fields, shared in memory but written out by every program: what clauses splice
// counts against the same limit, so a chain of 2,000 (85 KB) is refused at once.
TEST(Loader, InheritanceChainsAreBounded) {
  const auto chain = [](int length) {
    std::string records = "type r0 = { f0 : int }\n";
    for (int i = 1; i < length; ++i)
      records += fmt::format("type r{} = {{ inherit r{}; f{} : int }}\n", i, i - 1, i);
    return records;
  };
  const load_options inherit{.inherit_fields = true, .inherit_variants = true};
  const auto [accepted, none] = ormel::util::load_string(chain(200), inherit);
  EXPECT_EQ(std::get<ormel::ast::Record>(*accepted.body.back().def.expr).fields.size(), 200u);
  EXPECT_EQ(error_of([&] { ormel::util::load_string(chain(2000), inherit); }),
            "File \"\", line 1101, characters 22-28:\nCannot expand this application of type "
            "r1099: its expansion makes more than 609900 type expressions (100 for each type "
            "expression of the schema, and 10000 more)");
}

}  // namespace

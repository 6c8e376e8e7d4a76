/*
 * Checks the table of predefined types: its rows and arities, the definition behind a built-in
 * constructor, and what entering a definition does. Each new table starts with the predefined
 * rows; enter adds or replaces an entry by name, and find returns a pointer that is null for an
 * unknown name.
 */
#include "ormel/predef.h"

#include <gtest/gtest.h>

namespace {

using namespace ormel;

TEST(Predef, RowsInOrderWithArity) {
  std::vector<std::pair<std::string, int>> rows;
  for (const auto& p : predef::predefined_types) rows.emplace_back(p.name, p.arity);
  const std::vector<std::pair<std::string, int>> expected = {
      {"unit", 0}, {"bool", 0},   {"int", 0},      {"float", 0},  {"string", 0}, {"abstract", 0},
      {"list", 1}, {"option", 1}, {"nullable", 1}, {"shared", 1}, {"wrap", 1}};
  EXPECT_EQ(rows, expected);
}

TEST(Predef, ConstructorsAreDefinedOverTheirStructuralNode) {
  const predef::table table;
  ASSERT_NE(table.find("abstract"), nullptr);
  EXPECT_EQ(table.find("abstract")->arity, 0);
  EXPECT_FALSE(table.find("abstract")->def);

  ASSERT_NE(table.find("wrap"), nullptr);
  // Binds by position, so it depends on the entry's members staying in the order name, arity,
  // definition.
  const auto& [name, arity, def] = *table.find("wrap");
  EXPECT_EQ(name, "wrap");
  EXPECT_EQ(arity, 1);
  ASSERT_TRUE(def);
  EXPECT_EQ(def->name, "wrap");
  EXPECT_EQ(def->param, ast::type_param{"a"});
  EXPECT_EQ(def->loc, ast::dummy_loc);
  const auto* wrap = std::get_if<ast::Wrap>(def->expr.get());
  ASSERT_NE(wrap, nullptr);
  EXPECT_EQ(wrap->loc, ast::dummy_loc);
  EXPECT_TRUE(wrap->annot.empty());
  const auto* var = std::get_if<ast::Tvar>(wrap->type.get());
  ASSERT_NE(var, nullptr);
  EXPECT_EQ(var->name, "a");
}

TEST(Predef, TablesAreIndependent) {
  predef::table first;
  first.enter({"t", 0, nullptr});
  // The 11 predefined rows and "t"; the second table must still have 11.
  EXPECT_EQ(first.size(), 12u);
  EXPECT_EQ(predef::table().size(), 11u);
}

// A definition entered again replaces the entry before it, whether predefined or not, and the
// table grows past the room it was made with.
TEST(Predef, EnteringReplacesAndGrows) {
  // Must outlive the table, whose entries keep its address, as the checks on def below show.
  const ast::type_def def{ast::dummy_loc, "t", {}, {}, nullptr};
  predef::table t(1);
  t.enter({"int", 2, &def});
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("t" + std::to_string(i));
  for (const auto& name : names) t.enter({name, 0, nullptr});
  t.enter({"t7", 3, &def});
  // 11 predefined rows and the 100 names; the second "int" and the second "t7" replace entries and
  // add nothing.
  EXPECT_EQ(t.size(), 111u);
  EXPECT_EQ(t.find("int")->arity, 2);
  EXPECT_EQ(t.find("int")->def, &def);
  EXPECT_EQ(t.find("t7")->arity, 3);
  EXPECT_EQ(t.find("t99")->arity, 0);
  EXPECT_EQ(t.find("list")->arity, 1);
  EXPECT_EQ(t.find("t100"), nullptr);
}

}  // namespace

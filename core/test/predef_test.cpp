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
  const auto table = predef::make_table();
  EXPECT_EQ(table.at("abstract").first, 0);
  EXPECT_FALSE(table.at("abstract").second);

  const auto& [arity, def] = table.at("wrap");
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
  auto first = predef::make_table();
  first.emplace("t", std::make_pair(0, nullptr));
  EXPECT_EQ(first.size(), 12u);
  EXPECT_EQ(predef::make_table().size(), 11u);
}

}  // namespace

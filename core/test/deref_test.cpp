#include "ormel/deref.h"

#include <gtest/gtest.h>

#include "ormel/lexer.h"
#include "ormel/parser.h"
#include "ormel/print.h"
#include "ormel/util.h"

namespace {

// What the body of definition `a` stands for, as schema text. The schema is only parsed: the
// loader refuses a cycle of aliases, at which deref must still stop.
std::string deref_of_a(const std::string& schema) {
  ormel::lexer::lexbuf lb(schema);
  const auto body = ormel::parser::full_module(ormel::lexer::token, lb).body;
  const ormel::deref::definitions defs(body);
  const auto* a = defs.find("a");
  if (!a) return "no a";
  return ormel::print::string_of_type_expr(ormel::deref::deref(defs, *a));
}

TEST(Deref, LooksThroughAliasesAndWrapsAndStopsElsewhere) {
  const struct {
    const char* schema;
    const char* expected;
  } cases[] = {
      {"type a = b\ntype b = c wrap\ntype c = int", "int"},
      {"type a = b list\ntype b = int", "b list"},
      {"type a = string", "string"},
      // A name with arguments is not looked through, nor is a definition with parameters.
      {"type a = int p\ntype 'x p = 'x list", "int p"},
      {"type 'x a = int", "no a"},
      // A cycle of aliases stops at the first name met twice.
      {"type a = b\ntype b = a", "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(deref_of_a(c.schema), c.expected) << c.schema;
}

}  // namespace

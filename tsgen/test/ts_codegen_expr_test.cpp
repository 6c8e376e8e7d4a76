// Reader and writer expressions of type expressions.
#include "ormelts/codegen.h"
#include "ts_tree.h"

namespace ormelts::codegen {
namespace {

using namespace ts_tree;

// Builds type trees and checks the TypeScript expressions that json_reader and json_writer return
// for them. Both are run on the same tree, so each case shows a matching pair, and a nested type
// gives nested calls. The env is made from the translator, which must therefore be declared first.
class Expr : public ::testing::Test {
 protected:
  ormel::unique_name::t translator = make_translator();
  env e = init_env(translator);
};

TEST_F(Expr, ReadersAndWriters) {
  const auto pair = tuple({name("string"), name("int")});
  struct Case {
    ast::type_ptr type;
    std::string reader, writer;
  };
  // A built-in name maps to a support function, and any other name to the reader or writer
  // generated for that type, as foo_bar to readFooBar. A tuple gets a function written in place,
  // which checks the length before it touches an element.
  const std::vector<Case> cases = {
      {name("int"), "_ormel_read_int", "_ormel_write_int"},
      {name("unit"), "_ormel_read_unit", "_ormel_write_unit"},
      {name("abstract"), "_ormel_read_abstract", "_ormel_write_abstract"},
      {name("foo_bar"), "readFooBar", "writeFooBar"},
      {name("type"), "readType", "writeType"},
      {list(option(name("int"))), "_ormel_read_array(_ormel_read_option(_ormel_read_int))",
       "_ormel_write_array(_ormel_write_option(_ormel_write_int))"},
      {nullable(name("string")), "_ormel_read_nullable(_ormel_read_string)",
       "_ormel_write_nullable(_ormel_write_string)"},
      {wrap(name("bool")), "_ormel_read_bool", "_ormel_write_bool"},
      {list(tuple({name("int"), name("string")}), annot("ts", "repr", "map")),
       "_ormel_read_assoc_array_into_map(_ormel_read_int, _ormel_read_string)",
       "_ormel_write_assoc_map_to_array(_ormel_write_int, _ormel_write_string)"},
      {list(pair,
            [] {
              // Both annotations are needed on one list, so the second is appended to a copy of
              // the first. Object keys are strings already, so only the function for the value is
              // passed, not one for the key.
              auto a = annot("json", "repr", "object").to_vector();
              a.push_back(annot("ts", "repr", "map")[0]);
              return ast::annot(std::move(a));
            }()),
       "_ormel_read_assoc_object_into_map(_ormel_read_int)",
       "_ormel_write_assoc_map_to_object(_ormel_write_int)"},
      {list(pair, annot("json", "repr", "object")),
       "_ormel_read_assoc_object_into_array(_ormel_read_int)",
       "_ormel_write_assoc_array_to_object(_ormel_write_int)"},
      {tuple({name("int"), name("string")}),
       "((x, context): [Int, string] => { _ormel_check_json_tuple(2, x, context); return "
       "[_ormel_read_int(x[0], x), _ormel_read_string(x[1], x)] })",
       "((x, context) => { _ormel_check_ts_tuple(2, x, context); return [_ormel_write_int(x[0], x), "
       "_ormel_write_string(x[1], x)] })"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_reader(e, *c.type), c.reader);
    EXPECT_EQ(json_writer(e, *c.type), c.writer);
  }
}

// The refused type often sits inside another, so the walk must reach it.
TEST_F(Expr, RefusedTypes) {
  const std::vector<std::pair<ast::type_ptr, std::string>> cases = {
      {name("t", {name("int")}, 2), "parametrized types"},
      {list(sum({})), "inline sum types"},
      {option(record({})), "inline records"},
      {shared(name("int")), "shared"},
      {nullable(tvar("a")), "type variables"},
  };
  // Only the text is searched for, not the location, and reader and writer must both refuse.
  for (const auto& [t, what] : cases) {
    const auto expected = "not implemented in ormelts: " + what;
    EXPECT_NE(error_of([&] { json_reader(e, *t); }).find(expected), std::string::npos) << what;
    EXPECT_NE(error_of([&] { json_writer(e, *t); }).find(expected), std::string::npos) << what;
  }
}

}  // namespace
}  // namespace ormelts::codegen

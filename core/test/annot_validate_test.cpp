#include <gtest/gtest.h>

#include "ormel/annot.h"
#include "ormel/doc.h"

namespace {

using namespace ormel;
using annot::annot_target;
using ast::make_type;

// Every annotation field sits on its own line, so the line number names the field reported.
ast::loc line(int n) { return {{"a.ormel", n, 0, 0}, {"a.ormel", n, 0, 1}}; }

// Takes pairs of field name and line and makes one section of them. The fields carry no values, as
// these tests are about where a field stands and not what it holds.
ast::annot ann(const std::string& section, std::vector<std::pair<std::string, int>> fields) {
  std::vector<ast::annot_field> fs;
  for (auto& [name, n] : fields) fs.push_back({name, line(n), std::nullopt});
  return {ast::annot_section{section, line(0), std::move(fs)}};
}

// The annotation belongs to this type expression itself; arguments bring their own.
ast::type_ptr name(const std::string& n, ast::annot a = {}, std::vector<ast::type_ptr> args = {}) {
  return make_type(ast::Name{line(0), {line(0), n, std::move(args)}, std::move(a)});
}

// The head annotation is separate from those of the definitions, which are kept in the order
// given.
ast::full_module module(ast::annot head, std::vector<ast::type_def> defs) {
  ast::full_module m{{line(0), std::move(head)}, {}};
  for (auto& d : defs) m.body.push_back({std::move(d)});
  return m;
}

// Every definition is called "t", even when a module holds several, so only the line of a field
// tells them apart.
ast::type_def def(ast::type_ptr expr, ast::annot a = {}) {
  return {line(0), "t", {}, std::move(a), std::move(expr)};
}

ast::type_ptr sum_of(ast::variant v) { return make_type(ast::Sum{line(0), {std::move(v)}, {}}); }

ast::type_ptr record_of(ast::field f) {
  return make_type(ast::Record{line(0), {std::move(f)}, {}});
}

// The annotation sits on the cell and the int inside has none, so a reported line can only come
// from the cell.
ast::type_ptr tuple_of(ast::annot cell_annot) {
  return make_type(ast::Tuple{line(0), {{line(0), name("int"), std::move(cell_annot)}}, {}});
}

const annot::annot_schema& doc_schema = doc::doc_annot_schema;

// The dots are literally part of the message: it gives the section and the field name without any
// value.
const std::string misplaced_doc_text = "Invalid or misplaced annotation <doc ... text... >";

// The line of the field reported, or 0 when validation passes.
int failing_line(const annot::annot_schema& schema, const ast::full_module& m,
                 const std::string& message = misplaced_doc_text) {
  // Only an Ormel_error counts as a validation result; any other exception escapes and fails the
  // test.
  try {
    annot::validate(schema, &m);
  } catch (const ast::Ormel_error& e) {
    const std::string text = e.what();
    const std::string prefix = "File \"a.ormel\", line ";
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the prefix.
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    const auto end = text.find(',');
    // The message proper starts after the first colon and line break, which end the location.
    EXPECT_EQ(text.substr(text.find(":\n") + 2), message);
    return std::stoi(text.substr(prefix.size(), end - prefix.size()));
  }
  // Reached only when nothing was thrown. It cannot be confused with a reported field, whose line
  // is at least 1.
  return 0;
}

TEST(AnnotValidate, PlacementOfTheDocumentationText) {
  // Different numbers within one module show which of several places was refused.
  const auto doc = [](int n) { return ann("doc", {{"text", n}}); };
  const struct {
    const char* what;
    ast::full_module m;
    int line;
  } cases[] = {
      {"allowed places",
       module(doc(1), {def(sum_of(ast::Variant{
                               line(0), "A", doc(2),
                               record_of(ast::Field{line(0), "x", {}, doc(3), name("int")})}),
                           doc(4))}),
       0},
      {"written twice where allowed",
       module({}, {def(name("int"), ann("doc", {{"text", 1}, {"text", 2}}))}), 0},
      {"on a tuple cell", module({}, {def(tuple_of(doc(5)))}), 5},
      {"on a type expression", module({}, {def(name("int", doc(6)))}), 6},
      {"on a type argument", module({}, {def(name("list", {}, {name("int", doc(7))}))}), 7},
      {"on a variant payload",
       module({}, {def(sum_of(ast::Variant{line(0), "A", {}, name("int", doc(8))}))}), 8},
      {"in an inherit clause",
       module({}, {def(record_of(ast::Inherit{line(0), name("base", doc(9))}))}), 9},
      {"empty section on a cell", module({}, {def(tuple_of(ann("doc", {})))}), 0},
      {"other section anywhere", module({}, {def(tuple_of(ann("json", {{"text", 10}})))}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(failing_line(doc_schema, c.m), c.line) << c.what;
}

TEST(AnnotValidate, EmptySchemaGovernsNothing) {
  // The same placement on a tuple cell is refused under the documentation schema, so passing here
  // is due to the empty schema alone.
  EXPECT_EQ(failing_line({}, module({}, {def(tuple_of(ann("doc", {{"text", 1}})))})), 0);
}

TEST(AnnotValidate, EveryEntryNamingTheSectionMustAllowTheField) {
  const annot::annot_schema schema = {{"doc", {{annot_target::Type_def, "text"}}},
                                      {"doc", {{annot_target::Type_def, "other"}}}};
  EXPECT_EQ(failing_line(schema, module({}, {def(name("int"), ann("doc", {{"text", 3}}))})), 3);
}

TEST(AnnotValidate, FirstEntryThenWalkOrderDecides) {
  const annot::annot_schema schema = {{"ocaml", {{annot_target::Type_def, "x"}}}, {"json", {}}};
  const auto m =
      module(ann("json", {{"name", 1}}), {def(name("int"), ann("ocaml", {{"x", 2}, {"y", 3}})),
                                          def(name("int"), ann("ocaml", {{"z", 4}}))});
  EXPECT_EQ(failing_line(schema, m, "Invalid or misplaced annotation <ocaml ... y... >"), 3);

  const auto head_first =
      module(ann("ocaml", {{"x", 1}}), {def(name("int"), ann("ocaml", {{"y", 2}}))});
  EXPECT_EQ(failing_line(schema, head_first, "Invalid or misplaced annotation <ocaml ... x... >"),
            1);
}

TEST(AnnotValidate, ANodeComesBeforeWhatLiesUnderIt) {
  // An entry with no allowed fields refuses every field of its section, so the line reported is
  // simply the first one met.
  const annot::annot_schema schema = {{"ocaml", {}}};
  const auto bad = [](int n) { return ann("ocaml", {{"x", n}}); };
  // Puts one bad field on the record field, at line n, and another on its type, at line n + 1.
  // Reporting n therefore means the field was examined before its type.
  const auto field_of = [&](int n) {
    return record_of(ast::Field{line(0), "f", {}, bad(n), name("int", bad(n + 1))});
  };
  const struct {
    const char* what;
    ast::full_module m;
    int line;
  } cases[] = {
      {"an argument's own annotation, then its field's",
       module({}, {def(name("list", bad(1), {field_of(2)}))}), 1},
      {"a field, then its type", module({}, {def(field_of(4))}), 4},
      {"a definition, then its tree", module({}, {def(field_of(7), bad(6))}), 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failing_line(schema, c.m, "Invalid or misplaced annotation <ocaml ... x... >"),
              c.line)
        << c.what;
}

}  // namespace

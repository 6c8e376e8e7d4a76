/*
 * Checks the generated OCaml text character for character. Small syntax trees are built by hand
 * with one dummy location, printed into a string, and compared with a fixed module skeleton into
 * which the expected head and items are spliced. The cases therefore spell out only the text that
 * differs, and a change to the surrounding boilerplate needs an edit in one place.
 */
#include "ormel/reflect.h"

#include <gtest/gtest.h>

namespace {

using namespace ormel::ast;

const loc l = dummy_loc;

// Builds a type name without annotations. With no arguments it stands for a plain type such as
// int; name("m", {name("int")}) is m applied to int.
type_ptr name(const std::string& n, std::vector<type_ptr> args = {}) {
  return make_type(Name{l, type_inst{l, n, std::move(args)}, {}});
}

// The definitions arrive by value, so moving them out of the vector leaves the caller's own copies
// intact.
full_module module_of(std::vector<type_def> defs, annot head = {}) {
  full_module m{module_head{l, std::move(head)}, {}};
  for (auto& d : defs) m.body.push_back(module_item{std::move(d)});
  return m;
}

std::string reflect(const std::string& n, const full_module& m) {
  std::string out;
  ormel::reflect::print_full_module_def(out, n, m);
  return out;
}

// The skeleton for module name m, with an empty head annotation and an empty body. module_text
// searches it for "[]" and "[\n]", so both must stay findable if this text is edited.
const std::string empty_text =
    "let m_head : Ast.module_head =\n"
    "  let loc = Ast.dummy_loc in\n"
    "  (loc, [])\n"
    "let m_body : Ast.module_body =\n"
    "  let loc = Ast.dummy_loc in\n"
    "[\n"
    "]\n"
    "\n"
    "\n"
    "let m = m_body (* for backward compatibility with ormel <= 1.0.1 *)\n"
    "let m_full : Ast.full_module =\n"
    "  (m_head, m_body)\n";

// The text of a module named m whose body holds exactly these item lines.
std::string module_text(const std::string& items, const std::string& head = "[]") {
  // The first "[]" belongs to the head, since the body's brackets are split by a newline. Adding 2
  // to the position of "[\n]" skips the bracket and the newline, so the items land just before the
  // closing bracket.
  std::string text = empty_text;
  text.replace(text.find("[]"), 2, head);
  text.insert(text.find("[\n]") + 2, items);
  return text;
}

TEST(Reflect, EmptyModuleIsTwelveLines) { EXPECT_EQ(reflect("m", module_of({})), empty_text); }

// Starting from a non-empty buffer and printing twice shows that earlier text is kept and that a
// second call yields the same text as the first.
TEST(Reflect, AppendsToTheBuffer) {
  std::string out = "(* before *)\n";
  ormel::reflect::print_full_module_def(out, "m", module_of({}));
  ormel::reflect::print_full_module_def(out, "m", module_of({}));
  EXPECT_EQ(out, "(* before *)\n" + empty_text + empty_text);
}

TEST(Reflect, WritesEveryFormOfTheTree) {
  // Covers a field with a value and one without, giving Some and None. The value mixes a quote, a
  // newline and byte 0xe9, which must come out as the decimal escape \233.
  const annot doc = {{"doc", l, {{"text", l, "say \"hi\"\n\xe9"}, {"flag", l, std::nullopt}}}};
  // In the expected texts an empty list is "[]", while in a non-empty one each element is followed
  // by a semicolon and a newline, the last included. A variant with a null type gives None. In the
  // nested case "w" the annotation lists close from the innermost type outwards.
  const struct {
    type_def def;
    std::string item;
  } cases[] = {
      {{l, "t", {}, {}, make_type(List{l, name("int"), {}})},
       "`Type (loc, (\"t\", [], []), `List (loc, `Name (loc, (loc, \"int\", []), []), []))"},
      {{l, "p", {"a", "b"}, {}, make_type(Tvar{l, "a"})},
       "`Type (loc, (\"p\", [\"a\";\n\"b\";\n], []), `Tvar (loc, \"a\"))"},
      {{l, "d", {}, doc, name("string")},
       "`Type (loc, (\"d\", [], [(\"doc\", (loc, [(\"text\", (loc, Some (\"say "
       "\\\"hi\\\"\\n\\233\")));\n"
       "(\"flag\", (loc, None));\n]));\n]), `Name (loc, (loc, \"string\", []), []))"},
      {{l,
        "s",
        {},
        {},
        make_type(Sum{
            l,
            {Variant{l, "A", {}, nullptr}, Variant{l, "B", {}, name("int")}, Inherit{l, name("u")}},
            {}})},
       "`Type (loc, (\"s\", [], []), `Sum (loc, [`Variant (loc, (\"A\", []), None);\n"
       "`Variant (loc, (\"B\", []), Some (`Name (loc, (loc, \"int\", []), [])));\n"
       "`Inherit (loc, `Name (loc, (loc, \"u\", []), []));\n], []))"},
      {{l,
        "r",
        {},
        {},
        make_type(Record{
            l,
            {Field{l, "x", field_kind::Required, {}, name("int")},
             Field{l, "y", field_kind::Optional, {}, name("int")},
             Field{l, "z", field_kind::With_default, {}, name("int")}, Inherit{l, name("v")}},
            {}})},
       "`Type (loc, (\"r\", [], []), `Record (loc, [`Field (loc, (\"x\", `Required, []), "
       "`Name (loc, (loc, \"int\", []), []));\n"
       "`Field (loc, (\"y\", `Optional, []), `Name (loc, (loc, \"int\", []), []));\n"
       "`Field (loc, (\"z\", `With_default, []), `Name (loc, (loc, \"int\", []), []));\n"
       "`Inherit (loc, `Name (loc, (loc, \"v\", []), []));\n], []))"},
      {{l,
        "u",
        {},
        {},
        make_type(Tuple{
            l, {cell{l, name("int"), {{"a", l, {}}}}, cell{l, name("bool"), {}}}, {{"b", l, {}}}})},
       "`Type (loc, (\"u\", [], []), `Tuple (loc, [(loc, `Name (loc, (loc, \"int\", []), []), "
       "[(\"a\", (loc, []));\n]);\n(loc, `Name (loc, (loc, \"bool\", []), []), []);\n], "
       "[(\"b\", (loc, []));\n]))"},
      {{l,
        "w",
        {},
        {},
        make_type(Option{
            l,
            make_type(Nullable{
                l, make_type(Shared{l, make_type(Wrap{l, name("m", {name("int")}), {}}), {}}), {}}),
            {}})},
       "`Type (loc, (\"w\", [], []), `Option (loc, `Nullable (loc, `Shared (loc, `Wrap (loc, "
       "`Name (loc, (loc, \"m\", [`Name (loc, (loc, \"int\", []), []);\n]), []), []), []), []), "
       "[]))"},
  };
  for (const auto& c : cases) {
    // The body is a list as well, so the item gets the same semicolon and newline. The
    // definition's name tells which case failed.
    EXPECT_EQ(reflect("m", module_of({c.def})), module_text(c.item + ";\n")) << c.def.name;
  }
}

TEST(Reflect, WritesTheHeadAnnotation) {
  // One section has a field and the other has none, so both a filled and an empty field list are
  // printed, in the order given.
  const annot head = {{"doc", l, {{"text", l, "x"}}}, {"json", l, {}}};
  EXPECT_EQ(reflect("m", module_of({}, head)),
            module_text("",
                        "[(\"doc\", (loc, [(\"text\", (loc, Some (\"x\")));\n]));\n"
                        "(\"json\", (loc, []));\n]"));
}

}  // namespace

// The schema printer on hand-built trees: one-line forms, annotations and their quoting,
// modules, and long texts breaking as the easy-format library breaks them.
#include "ormel/print.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ormel/lexer.h"
#include "ormel/parser.h"
#include "ormel/quote.h"

namespace {

using namespace ormel::ast;
using ormel::print::string_of_type_expr;
using ormel::print::string_of_type_name;

// Stands in each hand-built node where a location is required. The expected texts hold no
// locations, so one dummy value serves them all.
const loc l = dummy_loc;

// Builds a plain Name node even for a built-in such as list, whereas list_of and option_of build
// the structural nodes. Tests rely on the difference when they compare the two ways of printing
// the same type.
type_ptr name(const std::string& n, std::vector<type_ptr> args = {}, annot a = {}) {
  return make_type(Name{l, type_inst{l, n, std::move(args)}, std::move(a)});
}
type_ptr tvar(const std::string& n) { return make_type(Tvar{l, n}); }
type_ptr list_of(type_ptr t) { return make_type(List{l, std::move(t), {}}); }
type_ptr option_of(type_ptr t) { return make_type(Option{l, std::move(t), {}}); }
// Gives cells without annotations; a test that needs an annotated cell builds the Tuple node
// itself. The vector is taken by value, so moving out of it leaves the caller's types alone.
type_ptr tuple(std::vector<type_ptr> types) {
  std::vector<cell> cells;
  for (auto& t : types) cells.push_back(cell{l, std::move(t), {}});
  return make_type(Tuple{l, std::move(cells), {}});
}
type_ptr sum(std::vector<variant> variants, annot a = {}) {
  return make_type(Sum{l, std::move(variants), std::move(a)});
}
type_ptr record(std::vector<field> fields) { return make_type(Record{l, std::move(fields), {}}); }
// A null payload makes a bare variant, printed without "of". This decides more than the text: bare
// variants may share a line when a long sum breaks.
variant case_(const std::string& n, type_ptr payload = nullptr, annot a = {}) {
  return Variant{l, n, std::move(a), std::move(payload)};
}
field field_(const std::string& n, type_ptr t, field_kind k = field_kind::Required, annot a = {}) {
  return Field{l, n, k, std::move(a), std::move(t)};
}
annot_section section(const std::string& n, std::vector<annot_field> fields = {}) {
  return annot_section{n, l, std::move(fields)};
}
// Without a value the field prints as its name alone. An empty string is a value and differs from
// that.
annot_field prop(const std::string& n, std::optional<std::string> v = std::nullopt) {
  return annot_field{n, l, std::move(v)};
}
module_item def(const std::string& n, type_ptr e, type_param p = {}, annot a = {}) {
  return module_item{type_def{l, n, std::move(p), std::move(a), std::move(e)}};
}
// Goes through the layout document of a whole module with the default annotation printer. Unlike
// the text of a single type, the result begins and ends with a line break, except for an empty
// module, which gives an empty string.
std::string print_module(std::vector<module_item> items, annot head = {}) {
  const full_module m{module_head{l, std::move(head)}, std::move(items)};
  return easy_format::pretty::to_string(*ormel::print::format(m));
}
std::string numbered(const std::string& prefix, int i) { return prefix + std::to_string(i); }

TEST(Print, TypeNames) {
  const struct {
    std::string name;
    std::vector<type_ptr> args;
    annot a;
    std::string expected;
  } cases[] = {
      {"int", {}, {}, "int"},
      {"list", {name("int")}, {}, "int list"},
      {"t", {name("int"), name("string")}, {}, "(int, string) t"},
      {"t", {tvar("a")}, {}, "'a t"},
      {"list", {list_of(name("int"))}, {}, "int list list"},
      {"list", {tuple({name("int"), name("int")})}, {}, "(int * int) list"},
      {"int", {}, {section("ocaml")}, "int <ocaml>"},
      {"int", {}, {section("a"), section("b")}, "int <a> <b>"},
      {"int", {}, {section("s", {prop("f1"), prop("f2", "v")})}, "int <s f1 f2=\"v\">"},
      // The argument box fits from its start, so nothing can break: 83 columns on one line.
      {"some_long_type_name",
       {name("a_very_very_long_argument_name"), name("another_long_argument_name"), name("x")},
       {},
       "(a_very_very_long_argument_name, another_long_argument_name, x) some_long_type_name"},
  };
  for (const auto& c : cases) {
    // One argument stands bare before the type name, several are put in parentheses. An argument
    // that is a tuple brings its own parentheses and gets no second pair.
    EXPECT_EQ(string_of_type_name(c.name, c.args, c.a), c.expected);
  }
}

TEST(Print, LongArgumentListsBreakAlignedAfterTheParenthesis) {
  std::vector<type_ptr> args;
  // Each name has 22 characters, so the list takes 6 * 22 + 5 * 2 + 2 = 144 columns and has to
  // break. The continuation lines are indented by one, under the first argument and not under the
  // parenthesis.
  for (int i = 0; i < 6; ++i) args.push_back(name(numbered("argument_type_number_", i)));
  EXPECT_EQ(string_of_type_name("t", args, {}),
            "(argument_type_number_0,\n argument_type_number_1,\n argument_type_number_2,\n"
            " argument_type_number_3,\n argument_type_number_4,\n argument_type_number_5) t");
}

TEST(Print, TypeExpressionsOnOneLine) {
  const auto share = section("share", {prop("id", "1")});
  const struct {
    type_ptr e;
    std::string expected;
  } cases[] = {
      {sum({case_("A"), case_("B", name("int"))}), "[ A | B of int ]"},
      {sum({}), "[ ]"},
      {sum({case_("A", name("int"), {section("a")}), Inherit{l, name("t")}}),
       "[ A <a> of int | inherit t ]"},
      {record({field_("a", name("int")), field_("b", option_of(name("int")), field_kind::Optional),
               field_("c", name("int"), field_kind::With_default)}),
       "{ a: int; ?b: int option; ~c: int }"},
      {record({}), "{ }"},
      {record({field_("a", name("int"), field_kind::Optional, {section("x"), section("y")}),
               Inherit{l, name("u", {tvar("a")})}}),
       "{ ?a <x> <y>: int; inherit 'a u }"},
      {tuple({name("int"), name("string")}), "(int * string)"},
      {tuple({name("int")}), "(int)"},
      {tuple({}), "()"},
      {make_type(Tuple{l, {cell{l, name("int"), {section("a"), section("b", {prop("c")})}}}, {}}),
       "(<a> <b c>: int)"},
      {tvar("a"), "'a"},
      {option_of(name("string")), "string option"},
      {make_type(Nullable{l, name("int"), {}}), "int nullable"},
      {make_type(Shared{l, name("int"), {share}}), "int shared <share id=\"1\">"},
      {make_type(Wrap{l, name("t"), {}}), "t wrap"},
      {make_type(List{l, name("int"), {section("json", {prop("repr", "object")})}}),
       "int list <json repr=\"object\">"},
  };
  // A tuple of one cell prints as "(int)", which the parser reads back as a one-cell tuple, so the
  // parentheses must not be dropped as redundant. Empty sums and records keep a space between
  // their brackets, empty tuples do not.
  for (const auto& c : cases) EXPECT_EQ(string_of_type_expr(*c.e), c.expected);
}

// Each byte of a multi-byte character gets its own decimal escape.
TEST(Print, AnnotationValuesAreQuoted) {
  // Tells a backslash followed by the letter n, which must become \\n, from a real line break,
  // which becomes \n. Bytes without a short form get three decimal digits with leading zeros: 0xc3
  // becomes \195 and 0x01 becomes \001.
  const auto e = name("int", {}, {section("a", {prop("b", "q\"b\\n\n\xc3\xa9 \t\r\b\x01\x7f")})});
  EXPECT_EQ(string_of_type_expr(*e), R"(int <a b="q\"b\\n\n\195\169 \t\r\b\001\127">)");
}

TEST(Print, Modules) {
  // The cases differ in the header: one parameter stands bare, two are put in parentheses, and
  // annotations follow the type name, before the equals sign. Module annotations take a line of
  // their own above the first definition.
  EXPECT_EQ(print_module({}), "");
  EXPECT_EQ(print_module({def("t", name("int"))}), "\ntype t = int\n");
  EXPECT_EQ(print_module({def("a", name("int")), def("b", list_of(name("a")))}, {section("doc")}),
            "\n<doc>\ntype a = int\ntype b = a list\n");
  EXPECT_EQ(print_module({def("t", list_of(tvar("a")), {"a"}),
                          def("t", tuple({tvar("a"), tvar("b")}), {"a", "b"})}),
            "\ntype 'a t = 'a list\ntype ('a, 'b) t = ('a * 'b)\n");
  EXPECT_EQ(print_module({def("t", name("int"), {}, {section("ocaml")})}),
            "\ntype t <ocaml> = int\n");
}

// The given printer replaces every section, wherever it stands.
TEST(Print, CustomAnnotationPrinterIsUsedEverywhere) {
  const annot a{section("s")};
  // Puts the section on each place this tree offers: the field, the cell, the name inside the
  // cell, the tuple, the variant and the sum; the module head and the definition follow below. The
  // {} passed as field kind gives the enumerator with value zero, which prints no mark before the
  // name.
  const auto e =
      record({field_("f", make_type(Tuple{l, {cell{l, name("int", {}, a), a}}, a}), {}, a),
              field_("g", sum({case_("A", nullptr, a)}, a))});
  const full_module m{module_head{l, a}, {def("t", e, {}, a)}};
  // The printer returns a layout document, not a string. An atom is one piece that cannot break,
  // so the expected text depends only on where the sections are placed.
  const auto printer = [](const annot_section& s) { return easy_format::atom("@" + s.name); };
  EXPECT_EQ(easy_format::pretty::to_string(*ormel::print::format(m, printer)),
            "\n@s\ntype t @s = { f @s: (@s: int @s) @s; g: [ A @s ] @s }\n");
}

TEST(Print, LongRecordsBreakOneFieldPerLine) {
  // On one line this record would take 82 columns. Once it breaks, each field gets its own line,
  // while the tuple inside delta stays whole because its line is short enough.
  const auto e = record({field_("alpha", name("string")), field_("beta", option_of(name("int"))),
                         field_("gamma", list_of(name("float"))),
                         field_("delta", list_of(tuple({name("int"), name("string")})))});
  EXPECT_EQ(string_of_type_expr(*e),
            "{\n  alpha: string;\n  beta: int option;\n  gamma: float list;\n"
            "  delta: (int * string) list\n}");
}

// Bare variants fill the lines; variants with payloads go one per line.
TEST(Print, LongSums) {
  // Names start at column 4 on each line, the first line having spaces where the later ones have
  // the bar. Six names of 9 characters reach 4 + 6 * 9 + 5 * 3 = 73 columns; a seventh would need
  // 85 and moves to the next line.
  std::vector<variant> bare;
  for (int i = 0; i < 16; ++i) bare.push_back(case_(numbered("Variant_", i)));
  EXPECT_EQ(
      print_module({def("t", sum(bare))}),
      "\ntype t = [\n    Variant_0 | Variant_1 | Variant_2 | Variant_3 | Variant_4 | Variant_5\n"
      "  | Variant_6 | Variant_7 | Variant_8 | Variant_9 | Variant_10 | Variant_11\n"
      "  | Variant_12 | Variant_13 | Variant_14 | Variant_15\n]\n");
  // A single payload is enough to switch the whole sum to one variant per line: Empty has none and
  // still gets a line of its own.
  const auto pair = tuple({name("float"), name("float")});
  EXPECT_EQ(
      print_module({def("shape", sum({case_("Circle", name("float")), case_("Rectangle", pair),
                                      case_("Polygon", list_of(pair)), case_("Empty")}))}),
      "\ntype shape = [\n    Circle of float\n  | Rectangle of (float * float)\n"
      "  | Polygon of (float * float) list\n  | Empty\n]\n");
}

// Type variables are atoms and fill; named types are sequences and go one per line.
TEST(Print, LongTuples) {
  std::vector<type_ptr> names, vars;
  // Nine names of 13 characters with their stars and parentheses need 143 columns, so the tuple
  // must break. Short as they are, the names do not share lines.
  for (int i = 0; i < 9; ++i) names.push_back(name(numbered("type_number_", i)));
  for (int i = 0; i < 20; ++i) vars.push_back(tvar(numbered("var", i)));
  EXPECT_EQ(string_of_type_expr(*tuple(names)),
            "(\n    type_number_0\n  * type_number_1\n  * type_number_2\n  * type_number_3\n"
            "  * type_number_4\n  * type_number_5\n  * type_number_6\n  * type_number_7\n"
            "  * type_number_8\n)");
  // Nine variables reach 4 + 9 * 5 + 8 * 3 = 73 columns on the first line, and the tenth would
  // make it 81. Later lines hold fewer because two-digit names are one character longer.
  EXPECT_EQ(string_of_type_expr(*tuple(vars)),
            "(\n    'var0 * 'var1 * 'var2 * 'var3 * 'var4 * 'var5 * 'var6 * 'var7 * 'var8\n"
            "  * 'var9 * 'var10 * 'var11 * 'var12 * 'var13 * 'var14 * 'var15 * 'var16\n"
            "  * 'var17 * 'var18 * 'var19\n)");
}

TEST(Print, LongDefinitions) {
  const auto long_name =
      name("some_long_type_name",
           {name("a_very_very_long_argument_name"), name("another_long_argument_name"), name("x")});
  // Behind "type t = " the 83 columns of the type do not fit, so the line breaks after the equals
  // sign and the type is indented by two. It then ends at column 85 and is still left whole, since
  // its argument list fits from where it starts.
  EXPECT_EQ(print_module({def("t", long_name)}),
            "\ntype t =\n  (a_very_very_long_argument_name, another_long_argument_name, x) "
            "some_long_type_name\n");

  std::vector<variant> kinds;
  for (int i = 0; i < 8; ++i) kinds.push_back(case_(numbered("Kind_number_", i)));
  // The inner sum is indented from its field, not from the margin: 2 columns for the field and 4
  // for the variants put the names at column 6. Four names of 13 characters reach 67 columns, and
  // a fifth would need 83.
  EXPECT_EQ(
      print_module({def("r", record({field_("kind", sum(kinds)), field_("id", name("int"))}))}),
      "\ntype r = {\n  kind: [\n      Kind_number_0 | Kind_number_1 | Kind_number_2 | "
      "Kind_number_3\n    | Kind_number_4 | Kind_number_5 | Kind_number_6 | Kind_number_7\n"
      "  ];\n  id: int\n}\n");

  const annot head{
      section("ocaml", {prop("predef")}),
      section("json", {prop("name", "a_rather_long_json_name_for_this_type_to_force_a_break")})};
  // The sections go one per line, and the equals sign with the opening brace follows the last of
  // them. That section ends at column 70, so the short record behind it would reach 83 and is
  // broken too.
  EXPECT_EQ(print_module({def("t", record({field_("x", name("int"))}), {"a", "b"}, head)}),
            "\ntype ('a, 'b) t\n  <ocaml predef>\n"
            "  <json name=\"a_rather_long_json_name_for_this_type_to_force_a_break\"> = {\n"
            "  x: int\n}\n");

  const auto classic =
      sum({case_("A"), case_("B")},
          {section("ocaml", {prop("repr", "classic")}),
           section("json", {prop("name", "a_rather_long_json_name_for_this_type_to_force")})});
  // Everything on one line would take 93 columns. The break is taken between the sum and its
  // sections, so the sum itself keeps its short form.
  EXPECT_EQ(string_of_type_expr(*classic),
            "[ A | B ]\n  <ocaml repr=\"classic\">\n"
            "  <json name=\"a_rather_long_json_name_for_this_type_to_force\">");
}

// A line of exactly 78 columns counts as too long wherever a break can be taken.
TEST(Print, LinesOfExactlyTheMargin) {
  const annot a{section("a", {prop("b", "yyyyyyyy")})};
  const std::string x60(60, 'x'), x61(61, 'x'), x76(76, 'x');
  // The annotation with the space before it takes 17 columns: 60 + 17 = 77 stays on one line, and
  // 61 + 17 = 78 breaks. The last case also has 78 columns but stays whole, because a single
  // argument offers no place to break.
  EXPECT_EQ(string_of_type_name(x60, {}, a), x60 + " <a b=\"yyyyyyyy\">");
  EXPECT_EQ(string_of_type_name(x61, {}, a), x61 + "\n  <a b=\"yyyyyyyy\">");
  EXPECT_EQ(string_of_type_name("t", {name(x76)}, {}), x76 + " t");
}

// Applications short enough for one line are printed without a layout document; the text must
// be the document's, on either side of the margin and with names printed otherwise.
TEST(Print, ApplicationsPrintAsTheirDocuments) {
  const std::string x30(30, 'x'), x35(35, 'x'), x36(36, 'x'), x37(37, 'x'), x38(38, 'x'),
      x72(72, 'x'), x73(73, 'x');
  // The replacement for "k" is 80 columns wide although the name has one letter. Whether an
  // application fits must therefore be judged by the printed names, not by the names in the tree.
  const std::map<std::string, std::string> keys{{"k", "@(" + x72 + " list)"}, {"s", "int"}};
  // The written return type matters: a lambda without it would deduce a plain string and return a
  // copy. The reference leads either to the argument or into the map, which has to stay alive and
  // unchanged while the printer is in use.
  const ormel::print::name_printer printer = [&](const std::string& n) -> const std::string& {
    const auto k = keys.find(n);
    return k == keys.end() ? n : k->second;
  };
  // The same tree with every name replaced as the printer replaces it.
  const std::function<type_ptr(const type_ptr&)> printed = [&](const type_ptr& t) -> type_ptr {
    const auto* n = std::get_if<Name>(t.get());
    if (n == nullptr) return t;
    std::vector<type_ptr> args;
    for (const auto& arg : n->inst.args) args.push_back(printed(arg));
    return name(printer(n->inst.name.str()), std::move(args), n->annot);
  };
  // The widths lie on both sides of the margin, where a short way of printing and the layout could
  // disagree first. The last cases have an annotated argument and a tuple argument, which are more
  // than plain names.
  const struct {
    std::string name;
    std::vector<type_ptr> args;
    bool with_printer;
  } cases[] = {
      {"list", {name(x72)}, false},          // 77 columns
      {"list", {name(x73)}, false},          // 78
      {"t", {name(x35), name(x36)}, false},  // 77
      {"t", {name(x36), name(x36)}, false},  // 78
      {"t", {name(x37), name(x37)}, false},  // 80, the arguments do not fit
      {"t", {name(x38), name(x37)}, false},
      {"t", {tvar(x30), list_of(option_of(name("int"))), tvar("b")}, false},
      {"t", {name(x30, {name("s"), tvar("a")}), name("k")}, true},
      {"t", {name("s", {name("s")})}, true},
      {"t", {name("k")}, true},
      {"t", {name("int", {}, {section("a")})}, false},
      {"t", {tuple({name("int"), name("int")})}, false},
  };
  for (const auto& c : cases) {
    std::vector<type_ptr> args;
    for (const auto& arg : c.args) args.push_back(c.with_printer ? printed(arg) : arg);
    // One side prints the original tree through the name printer, the other prints the renamed
    // tree without one. The outer name is not renamed on the second side, so the case names must
    // not be keys of the map.
    EXPECT_EQ(string_of_type_name(c.name, c.args, {}, c.with_printer ? printer : nullptr),
              string_of_type_expr(*name(c.name, std::move(args))))
        << c.name;
  }
  // The same type once as a name with an argument and once as a List node, at 77 and at 78
  // columns. Both forms must give the same text on either side of the margin.
  EXPECT_EQ(string_of_type_name("list", {name(x72)}, {}), string_of_type_expr(*list_of(name(x72))));
  EXPECT_EQ(string_of_type_name("list", {name(x73)}, {}), string_of_type_expr(*list_of(name(x73))));
}

// Nested records indent by two up to column 68 and stay there.
TEST(Print, DeepNestingStopsIndentingAtTheMaximum) {
  auto e = name("int");
  // Each round wraps the type so far in a record with a second field, which gives 40 nested
  // records. The fields of level n would stand at column 2 * n, so the limit of 68 is reached at
  // level 34 and the remaining levels show that it holds.
  for (int i = 0; i < 40; ++i) e = record({field_("a", e), field_("b", name("string"))});
  const auto text = string_of_type_expr(*e);
  std::size_t deepest = 0, lines = 0, start = 0;
  // Walks the text line by line. For the last line no line break is found, so it is taken up to
  // the end of the text, and start becomes npos, which ends the loop after that line is counted.
  for (auto end = text.find('\n'); start != std::string::npos; ++lines) {
    const auto line = text.substr(start, end == std::string::npos ? end : end - start);
    // A blank line would give npos here and so a huge value, which makes the check on the deepest
    // column fail.
    deepest = std::max(deepest, line.find_first_not_of(' '));
    start = end == std::string::npos ? end : end + 1;
    end = text.find('\n', start);
  }
  EXPECT_EQ(deepest, 68u);
  // The opening brace on the first line, then three lines for each of the 40 records: field a,
  // field b and the closing brace. 1 + 3 * 40 = 121 holds only if the innermost record breaks as
  // well.
  EXPECT_EQ(lines, 121u);
  // Two levels in a row start at the same column, which shows that the indentation has stopped
  // growing and has not gone back.
  EXPECT_NE(text.find(std::string(68, ' ') + "a: {\n" + std::string(68, ' ') + "a: {"),
            std::string::npos);
}

// A tree written out without its locations, so that two parses can be compared.
struct describer {
  std::string operator()(const Sum& x) const {
    std::string s = "Sum(";
    // Types, variants and fields are different std::variant types, but one set of overloads visits
    // them all. The overload for Inherit serves both sums and records.
    for (const auto& v : x.variants) s += std::visit(*this, v) + ";";
    return s + ")" + annots(x.annot);
  }
  std::string operator()(const Record& x) const {
    std::string s = "Record(";
    for (const auto& f : x.fields) s += std::visit(*this, f) + ";";
    return s + ")" + annots(x.annot);
  }
  std::string operator()(const Tuple& x) const {
    std::string s = "Tuple(";
    for (const auto& c : x.cells) s += type(c.type) + annots(c.annot) + ";";
    return s + ")" + annots(x.annot);
  }
  std::string operator()(const List& x) const { return "List " + type(x.type) + annots(x.annot); }
  std::string operator()(const Option& x) const {
    return "Option " + type(x.type) + annots(x.annot);
  }
  std::string operator()(const Nullable& x) const {
    return "Nullable " + type(x.type) + annots(x.annot);
  }
  std::string operator()(const Shared& x) const {
    return "Shared " + type(x.type) + annots(x.annot);
  }
  std::string operator()(const Wrap& x) const { return "Wrap " + type(x.type) + annots(x.annot); }
  std::string operator()(const Name& x) const {
    std::string s = "Name " + x.inst.name + "(";
    for (const auto& a : x.inst.args) s += type(a) + ",";
    return s + ")" + annots(x.annot);
  }
  std::string operator()(const Tvar& x) const { return "Tvar " + x.name; }
  std::string operator()(const Variant& x) const {
    return "Variant " + x.name + annots(x.annot) + (x.payload ? " of " + type(x.payload) : "");
  }
  std::string operator()(const Field& x) const {
    // The kind is written as its number, so a field that changes between required, optional and
    // default differs in the text.
    return "Field " + std::to_string(static_cast<int>(x.kind)) + x.name + annots(x.annot) + ":" +
           type(x.type);
  }
  std::string operator()(const Inherit& x) const { return "Inherit " + type(x.type); }

  // The braces mark where a type begins and ends, so two trees with the same words but a different
  // nesting cannot give the same text.
  std::string type(const type_ptr& e) const { return "{" + std::visit(*this, *e) + "}"; }
  static std::string annots(const annot& a) {
    std::string s;
    for (const auto& section : a) {
      s += "<" + section.name;
      // The value is quoted so that spaces, quotes or brackets inside it cannot pass for further
      // fields or sections. A missing value gives no equals sign and stays apart from an empty
      // one.
      for (const auto& f : section.fields)
        s += " " + f.name + (f.value ? "=" + ormel::quote(*f.value) : "");
      s += ">";
    }
    return s;
  }
  std::string module(const full_module& m) const {
    std::string s = annots(m.head.annot) + "\n";
    for (const auto& item : m.body) {
      const auto& d = item.def;
      s += d.name + "(";
      for (const std::string_view p : d.param) (s += p) += ",";
      s += ")" + annots(d.annot) + "=" + type(d.expr) + "\n";
    }
    return s;
  }
};

// Takes the file name so that an error tells which of the two parses failed: the original under
// its own name, or the printed text under "printed".
full_module parse(const std::string& text, const std::string& fname) {
  ormel::lexer::lexbuf lb(text);
  ormel::lexer::init_fname(lb, fname, 1);
  return ormel::parser::full_module(ormel::lexer::token, lb);
}

// The deepest trees that the parser accepts print and parse back, so deep input never
// exhausts the stack on the way through the printer.
TEST(Print, TreesAsDeepAsTheParserAllows) {
  const int depth = ormel::parser::max_type_depth - 1;  // the innermost name is one level more
  // With a Tuple, a Record and a Sum, each shape nests through a different node and thus through a
  // different path of the printer.
  const std::string shapes[][2] = {{"(", ")"}, {"{ a : ", " }"}, {"[ A of ", " ]"}};
  for (const auto& [open, close] : shapes) {
    std::string text = "type t = ";
    for (int i = 0; i < depth; ++i) text += open;
    text += "int";
    for (int i = 0; i < depth; ++i) text += close;
    const auto first = parse(text, "deep");
    const auto printed = easy_format::pretty::to_string(*ormel::print::format(first));
    // The printed text must pass the same depth limit. If the printer added so much as one pair of
    // parentheses, the second parse would throw.
    EXPECT_EQ(describer().module(parse(printed, "printed")), describer().module(first)) << open;
  }
}

// Every schema of the project's fixtures and examples, wherever it lives; error cases and fuzz
// seeds, which need not be valid, aside.
std::vector<std::filesystem::path> schema_corpus() {
  namespace fs = std::filesystem;
  // The root is three levels above the test data directory, whose path comes in through a macro.
  const auto root = fs::path(ORMEL_TEST_DATA) / ".." / ".." / "..";
  std::vector<fs::path> files;
  // The loop keeps the iterator at hand, because skipping a directory is a call on the iterator
  // itself, which a range-based loop would not expose.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const auto name = it->path().filename().string();
    if (it->is_directory() &&
        (name.starts_with(".") || name.starts_with("build") || name == "node_modules" || name == "seeds")) {
      // Has to come before the iterator advances: the increment reached through continue then
      // steps over the directory instead of entering it.
      it.disable_recursion_pending();
      continue;
    }
    // Goes by the file name alone, not by the directories above it. A valid schema with "error"
    // somewhere in its name is left out too, so new fixtures should avoid the word.
    if (it->path().extension() != ".ormel" || name.starts_with("fail_") ||
        name.find("error") != std::string::npos) {
      continue;
    }
    files.push_back(it->path());
  }
  return files;
}

// Printing and parsing again must give back the tree that the first parse made, which
// prints as the same text.
TEST(Print, ParsingThePrintedModuleGivesTheSameTree) {
  const auto corpus = schema_corpus();
  for (const auto& path : corpus) {
    // Names the file in each failure below and also when the parser throws, which the texts
    // compared would not tell.
    SCOPED_TRACE(path.string());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const auto first = parse(text.str(), path.string());
    const auto printed = easy_format::pretty::to_string(*ormel::print::format(first));
    const auto second = parse(printed, "printed");
    // A shared type without an id gets one from the counter in the first parse. The printed text
    // carries it as an annotation, so the second parse finds it and draws no new one; otherwise
    // the trees would differ at each such type.
    EXPECT_EQ(describer().module(second), describer().module(first)) << printed;
    // Printing the second tree must change nothing, so the printer's own output is a fixed point
    // of parsing and printing.
    EXPECT_EQ(easy_format::pretty::to_string(*ormel::print::format(second)), printed);
  }
  // With a wrong root or too strict a filter the loop would check few files or none and still
  // pass. The lower bound turns that into a failure.
  EXPECT_GT(corpus.size(), 40u);
}

}  // namespace

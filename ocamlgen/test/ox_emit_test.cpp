// The shared emitter pieces: definitions from schema items, field defaults and analysis,
// JSON object keys, generated-text fragments, record creators and the output writer.
#include "ormelgen_emit/common/ox_emit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "failure_message.h"
#include "ormel/failure.h"
#include "ormel/util.h"
#include "ormelgen_emit/common/ox_mapping.h"
#include "ormelgen_emit/validate/ov_mapping.h"
#include "run_program.h"

namespace {

namespace ox = ormelgen_emit::ox_emit;
namespace mp = ormelgen_emit::mapping;
namespace record_creators = ormelgen_emit::record_creators;
namespace ocaml = ormelgen_emit::ocaml;
namespace repr = ocaml::repr;
namespace json = ormel::json;
using ormel::ast::field_kind;

// Names the OCaml and JSON repr types that the shared node templates are filled with, so the tests
// can build nodes by hand without mapping a schema.
struct json_reprs {
  using ocaml = repr::t;
  using target = json::json_repr;
};
using jptr = mp::ptr<json_reprs>;
const ormel::ast::loc here = ormel::ast::dummy_loc;

using ormelgen_test::failure_of;

jptr string_node() {
  return mp::make<json_reprs>(mp::String<json_reprs>{{here, repr::String{}, json::repr::String{}}});
}
jptr int_node() {
  return mp::make<json_reprs>(
      mp::Int<json_reprs>{{here, repr::Int{ocaml::ocaml_int::Int}, json::repr::Int{}}});
}
// The cells get empty reprs, so no element has a default of its own.
jptr tuple_node(std::vector<jptr> elements) {
  std::vector<mp::cell_mapping<json_reprs>> cells;
  for (auto& e : elements) cells.push_back({here, e, repr::Cell{}, json::repr::Cell{}});
  return mp::make<json_reprs>(
      mp::Tuple<json_reprs>{here, std::move(cells), repr::Tuple{}, json::repr::Tuple{}});
}
// The repr is empty, so this wrap has no conversion functions; it only adds a layer around the
// inner node.
jptr wrap_node(jptr inner) {
  return mp::make<json_reprs>(
      mp::Wrap<json_reprs>{{here, std::move(inner), repr::Wrap{}, json::repr::Wrap{}}});
}
// The prefixes make each name traceable: `field("a", ...)` has the OCaml name `o_a` and the JSON
// name `j_a`, so a mix-up shows in the result. Only the Optional kind is marked unwrapped.
mp::field_mapping<json_reprs> field(const std::string& name, field_kind kind, jptr value,
                                    std::optional<std::string> default_value = std::nullopt) {
  return {here,
          name,
          std::move(value),
          repr::Field{{std::move(default_value), "o_" + name, std::nullopt, false}},
          json::repr::Field{{"j_" + name, kind == field_kind::Optional}},
          kind};
}

TEST(OxEmit, GetFieldsAndDefaults) {
  // There are no definitions to look up, which is enough because the nodes built here contain no
  // named references.
  const auto deref = mp::make_deref<json_reprs>({});
  const std::vector<mp::field_mapping<json_reprs>> fields = {
      field("a", field_kind::Required, int_node()),
      field("b", field_kind::Optional, int_node()),
      field("c", field_kind::With_default, int_node()),
      field("d", field_kind::With_default, int_node(), "42"),
  };
  const auto infos = ox::get_fields(deref, fields);
  ASSERT_EQ(infos.size(), 4u);
  EXPECT_EQ(infos[0].ocaml_fname, "o_a");
  EXPECT_EQ(infos[0].json_fname, "j_a");
  EXPECT_EQ(infos[0].default_value, std::nullopt);
  EXPECT_FALSE(infos[0].optional);
  EXPECT_EQ(infos[1].default_value, "None");
  EXPECT_TRUE(infos[1].optional && infos[1].unwrapped);
  // Without a written default, one is derived from the type, and for an int that is `0`. Field b
  // has the same type but gets `None`, because its kind decides first.
  EXPECT_EQ(infos[2].default_value, "0");
  // Both kinds may be left out, but only the Optional one is unwrapped.
  EXPECT_TRUE(infos[2].optional && !infos[2].unwrapped);
  EXPECT_EQ(ox::default_value(fields[3], deref), "42");
  // A tuple has no derived default, so a field that needs one and gives none is an error.
  EXPECT_EQ(failure_of([&] {
              ox::default_value(field("t", field_kind::With_default, tuple_node({int_node()})),
                                deref);
            }),
            "Missing default field value");
}

TEST(OxEmit, AssocKeysMustBeStrings) {
  const auto deref = mp::make_deref<json_reprs>({});
  const auto key = wrap_node(string_node());
  // The check looks through the wrap to find the string, yet hands back the node it was given.
  // Comparing the pointers proves that it is the same node and not the string inside.
  const auto [k, v] = ox::get_assoc_type(deref, here, tuple_node({key, int_node()}));
  EXPECT_EQ(k, key);  // the key keeps its wrap
  EXPECT_EQ(failure_of([&] {
              ox::get_assoc_type(deref, here, tuple_node({int_node(), string_node()}));
            }),
            "Due to <json repr=\"object\"> keys must be strings");
  // The triple starts with a valid string key, so only its length is wrong; the bare string is no
  // tuple at all. Both get the message about the expected shape, not the one about keys.
  for (const auto& bad : {tuple_node({string_node(), int_node(), int_node()}), string_node()})
    EXPECT_EQ(failure_of([&] { ox::get_assoc_type(deref, here, bad); }),
              "Expected due to <json repr=\"object\">: (string * _) list");
}

// The result pairs the default with the unwrapped flag. The annotation helper parses a record with
// one field and returns a copy of that field's annotations, which therefore outlives the parsed
// module.
TEST(OxEmit, AnalyzeField) {
  using result = std::pair<std::optional<std::string>, bool>;
  const auto t = ocaml::target::Json;
  auto annot = [](const std::string& a) {
    const auto body = ormel::util::load_string("type r = { x " + a + " : int option }").first.body;
    return std::get<ormel::ast::Field>(
               std::get<ormel::ast::Record>(*body.front().def.expr).fields.front())
        .annot;
  };
  EXPECT_EQ(ormelgen_emit::ox_mapping::analyze_field(t, here, field_kind::Required, {}),
            (result{std::nullopt, false}));
  EXPECT_EQ(ormelgen_emit::ox_mapping::analyze_field(t, here, field_kind::Optional, {}),
            (result{"None", true}));
  EXPECT_EQ(ormelgen_emit::ox_mapping::analyze_field(t, here, field_kind::With_default,
                                                     annot("<ocaml_json default=\"1\">")),
            (result{"1", false}));
  // Even `None`, the very default that an optional field already has, is refused when written out.
  for (const auto kind : {field_kind::Required, field_kind::Optional})
    EXPECT_EQ(failure_of([&] {
                ormelgen_emit::ox_mapping::analyze_field(t, here, kind,
                                                         annot("<ocaml default=\"None\">"));
              }),
              "Superfluous default OCaml value");
}

TEST(OxEmit, DefinitionsFromSchemaItems) {
  const auto body = ormel::util::load_string(
                        "type ('a, 'b) e <ocaml_json module=\"M\" t=\"u\"> = abstract\n"
                        "type raw = abstract\ntype p <ocaml_json predef> = int")
                        .first.body;
  // Returns an int node for whatever it is given, so an Int in a definition's value shows that the
  // body was mapped through this function.
  const auto map_expr = [](const ormel::ast::type_expr&) { return int_node(); };
  // Without origins a definition counts as written in the schema; the one call that passes them
  // makes `raw` a product of expansion.
  auto def_of = [&](std::size_t i, const ormel::expand::type_origins& origins = {}) {
    return ox::def_of_ormel<json_reprs>(body[i].def, ocaml::target::Json, json::repr::Def{},
                                        json::repr::External{}, map_expr, origins);
  };
  const auto e = def_of(0);
  const auto& ext = std::get<mp::External<json_reprs>>(e.value->base());
  // The two arguments come from the parameters `'a` and `'b`. The single module `M` serves for
  // types and functions alike, and `t` replaces the type name `e` by `u`.
  EXPECT_EQ(ext.args.size(), 2u);
  const auto& names = mp::get<repr::External>(ext.ocaml_repr);
  EXPECT_EQ(names.types_module + " " + names.functions_module + " " + names.type_name, "M M u");
  EXPECT_TRUE(ox::include_intf(e));
  const auto raw = def_of(1);
  // A written abstract type without a module has no value and stays out of the interface, as no
  // functions can be made for it.
  EXPECT_EQ(raw.value, nullptr);
  EXPECT_FALSE(ox::include_intf(raw));
  // Made by expansion (`abstract id`), the same body is abstract in place, which has functions.
  const auto made = def_of(1, {{"raw", {"id", {}}}});
  ASSERT_NE(made.value, nullptr);
  EXPECT_TRUE(std::holds_alternative<mp::Int<json_reprs>>(made.value->base()));
  const auto p = def_of(2);
  EXPECT_TRUE(mp::get<repr::Def>(p.ocaml_repr).def.predef);
  EXPECT_TRUE(ox::include_intf(p));
  // A copy is renamed so that nothing but the name differs: `p` is in the interface and `_1` is
  // not.
  auto renamed = p;
  renamed.name = "_1";
  EXPECT_FALSE(ox::include_intf(renamed));

  EXPECT_EQ(ox::get_full_type_name(p), "p");
  EXPECT_EQ(ox::get_full_type_name(e), "('a, 'b) e");
  // One parameter is written without parentheses, two with them, and none leaves the bare name.
  auto one = p;
  one.params = {"a"};
  EXPECT_EQ(ox::get_full_type_name(one), "'a p");
  const auto var = ormel::ast::make_type(ormel::ast::Tvar{ormel::ast::dummy_loc, "a"});
  // The constraint of an expanded type names its original, with one `_` for each argument: `_1`
  // came from `foo` with two, so it gives `(_, _) foo`. The arguments themselves are not written.
  // `p` has no origin and keeps its own name.
  const ormel::expand::type_origins origins{
      {"_1", {"foo", {var, var}}}, {"_2", {"bar", {var}}}, {"_3", {"baz", {}}}};
  const std::vector<std::pair<std::string, std::string>> constraints = {
      {"_1", "(_, _) foo"}, {"_2", "_ bar"}, {"_3", "baz"}, {"p", "p"}};
  for (const auto& [name, text] : constraints) {
    auto d = p;
    d.name = name;
    EXPECT_EQ(ox::get_type_constraint(origins, d), text);
  }
}

TEST(OxEmit, TextPieces) {
  EXPECT_EQ(ox::insert_annot(std::nullopt), "");
  EXPECT_EQ(ox::insert_annot("t"), " : t");
  EXPECT_EQ(ox::opt_annot(std::nullopt, "e"), "e");
  EXPECT_EQ(ox::opt_annot("t", "e"), "(e : t)");
  // A head: plain, annotated, polymorphic, polymorphic with parameters (which become a fun).
  const std::optional<std::string> none;
  EXPECT_EQ(ox::def_head("let", "f x", none, none), "let f x =");
  EXPECT_EQ(ox::def_head("let", "f x", "t", none), "let f x : t =");
  // The polymorphic type takes the place of the plain annotation `t` when both are given.
  EXPECT_EQ(ox::def_head("and", "f", "t", "'a. u"), "and f : 'a. u =");
  // OCaml accepts a `'a.` annotation only on a plain name, so `f g x` is split at the first space:
  // `f` gets the type, and `g x` become the parameters of the `fun`.
  EXPECT_EQ(ox::def_head("let rec", "f g x", none, "'a. u"), "let rec f : 'a. u = fun g x ->");
  EXPECT_EQ(ox::name_of_var("a"), "_a");
  // Positions count from 0, so 2 of 4 is the third. A position past the end, as in the next line,
  // leaves only underscores, and a length of 0 gives an empty text.
  EXPECT_EQ(ox::nth("x", 2, 4), "_, _, x, _");
  EXPECT_EQ(ox::nth("x", 5, 2), "_, _");
  EXPECT_EQ(ox::nth("x", 0, 0), "");
  using kw = std::pair<std::string, std::string>;
  // Each pair holds the keyword for the next definition and the one for those after it. A
  // recursive group opens with `let rec` and goes on with `and`; a group that is not recursive
  // repeats `let`. Once a group is under way, both are `and`.
  EXPECT_EQ(ox::get_let(true, true), (kw{"let rec", "and"}));
  EXPECT_EQ(ox::get_let(false, true), (kw{"let", "let"}));
  EXPECT_EQ(ox::get_let(true, false), (kw{"and", "and"}));
}

// A definition's body, written at no indentation, stands one step in from its head, and at the
// column where the definition is written.
TEST(OxEmit, FunctionDefinition) {
  using ormelgen_emit::code_text;
  using ormelgen_emit::operator""_code;
  code_text body;
  body.emit(R"(
    match x with
      | `A -> 1
      | `B -> 2
  )"_code);
  code_text out;
  // The last argument is put right after the closing parenthesis, giving `) x`, which applies the
  // matched function body to its argument.
  ox::write_function_def(out, "let rec", "f g x", std::nullopt, "'a. u", body, " x");
  // Affects only what is written from here on: the first definition stays at column 0, and the
  // second has its head and closing parenthesis at column 4. Its empty body adds no line between
  // them.
  out.indent = 4;
  ox::write_function_def(out, "and", "h", "t", std::nullopt, code_text(), "");
  EXPECT_EQ(out.view(),
            "let rec f : 'a. u = fun g x -> (\n"
            "  match x with\n"
            "    | `A -> 1\n"
            "    | `B -> 2\n"
            ") x\n"
            "    and h : t = (\n"
            "    )\n");
}

TEST(RecordCreators, WorkedExample) {
  namespace ov = ormelgen_emit::ov_mapping;
  // One record with a field of each kind, a sum and an object that get no creator, and a record
  // with a type parameter.
  const auto body = ormel::util::load_string(
                        "type point = { x : int; ?label : string option; ~z : float }\n"
                        "type s = [ A ]\ntype o = { f : int } <ocaml repr=\"object\">\n"
                        "type 'a box = { v : 'a }")
                        .first.body;
  const auto groups = ov::defs_of_ormel_modules({{false, body}});
  const auto deref = mp::make_deref(groups);
  const auto& defs = groups.front().second;
  // Returns the interface and implementation texts of one definition; both stay empty when it gets
  // no creator.
  const auto creator = [&](const auto& d) {
    std::pair<std::string, std::string> texts;
    record_creators::write_intf(texts.first, deref, d);
    record_creators::write_impl(texts.second, deref, d);
    return texts;
  };
  // The three kinds give three argument forms: `~x` is required, `?label` is an option passed on
  // as it is, and `?(z = 0.0)` fills in the default derived for a float. The closing `()` is
  // needed because OCaml settles omitted optional arguments only when a later positional one is
  // applied.
  const auto [intf, impl] = creator(defs[0]);
  EXPECT_EQ(intf,
            "val create_point :\n  x: int ->\n  ?label: string ->\n  ?z: float ->\n"
            "  unit -> point\n  (** Create a record of type {!type:point}. *)\n\n");
  EXPECT_EQ(impl,
            "let create_point \n  ~x\n  ?label\n  ?(z = 0.0)\n  () : point =\n  {\n"
            "    x = x;\n    label = label;\n    z = z;\n  }\n");
  EXPECT_EQ(creator(defs[1]), (std::pair<std::string, std::string>{}));
  EXPECT_EQ(creator(defs[2]), (std::pair<std::string, std::string>{}));
  const auto box = creator(defs[3]);
  EXPECT_NE(box.first.find("unit -> 'a box\n"), std::string::npos);
  EXPECT_NE(box.second.find("() : 'a box =\n"), std::string::npos);

  std::string buffer;
  record_creators::maybe_write_intf(true, deref, buffer, defs[1]);
  EXPECT_EQ(buffer, "\n");  // every exported definition gets its empty line
  // With the flag off nothing is added, not even the empty line, although `point` does have a
  // creator.
  record_creators::maybe_write_intf(false, deref, buffer, defs[0]);
  EXPECT_EQ(buffer, "\n");
  record_creators::deferred_impls<ov::reprs> creators;
  creators.add(deref, defs);
  ox::text_out out;
  creators.write(out);
  // The creators come out in the order of the definitions. The sum and the object between them add
  // nothing, so the two texts join directly.
  EXPECT_EQ(std::move(out).finish(), impl + box.second);
}

// Each piece is 99 letters and a line break, 100 bytes in all, so 30,000 pieces make 3,000,000
// bytes. The letter changes from line to line, which lets a lost or swapped piece show up in a
// comparison.
std::string lines(int pieces) {
  std::string text;
  for (int i = 0; i < pieces; ++i) text += std::string(99, 'a' + i % 26) + "\n";
  return text;
}

// Writes an interface made ahead, then an implementation, of `pieces` lines of 100 bytes each;
// 30,000 is well past the size at which a text goes to its file in pieces. The implementation
// raises the interface's failure first, then meets an error of its own with `fail_at_end`.
void write(const std::optional<std::string>& base, int intf_pieces, int pieces,
           bool fail_at_end = false) {
  ox::ocaml_files files(base);
  ox::text_ahead intf(files.interface_file());
  intf.add([&](std::string& text) { text += "I\n" + lines(intf_pieces); });
  ox::text_out impl(files.implementation_file());
  ox::write_ocaml(files, intf, impl, [&] {
    // Comes before any implementation text, so a failure kept from the interface is raised ahead
    // of one from the implementation.
    intf.check();
    // Goes through the code writer but must yield the same bytes as `lines(pieces)`, which the
    // tests compare with.
    for (int i = 0; i < pieces; ++i)
      impl.write_code(
          [&](ormelgen_emit::code_text& code) { code.line(0, std::string(99, 'a' + i % 26)); });
    // Thrown after every piece was handed over, when part of a large text may already have gone
    // out.
    if (fail_at_end) throw ormel::Failure("late error");
  });
}

// A failure while the interface is made waits for `check`; what follows it is not made.
TEST(OutputWriter, InterfaceFailureWaitsForItsTurn) {
  ox::text_ahead intf;
  int made = 0;
  intf.add([&](std::string& text) {
    text += "a";
    ++made;
  });
  // The failure does not leave `add`; it is kept. The count of 1 below shows that the callback
  // before it ran and the one after it did not.
  intf.add([&](std::string&) { throw ormel::Failure("here:\nfirst"); });
  intf.add([&](std::string&) { ++made; });
  EXPECT_EQ(made, 1);
  EXPECT_EQ(ormelgen_test::failure_of([&] { intf.check(); }), "first");
  // Raising the failure in `check` does not use it up: `finish` raises it again, so the text
  // cannot be taken as complete.
  EXPECT_EQ(ormelgen_test::failure_of([&] { std::move(intf).finish(); }), "first");
}

TEST(OutputWriter, FilesAndStandardOutput) {
  const auto dir = og_test::fresh_dir("writer");
  // An older implementation file is already there and must be replaced in full, while the
  // interface file is new.
  og_test::write_file(dir / "foo_j.ml", std::string(100, 'x'));
  // Covers small and large texts in all four combinations, each run replacing the files of the one
  // before. The last run is large for both, and the failed writes further down expect to find
  // exactly those files.
  for (const int intf_pieces : {1, 30000}) {
    for (const int pieces : {1, 30000}) {
      write((dir / "foo_j").string(), intf_pieces, pieces);
      EXPECT_EQ(og_test::read_file(dir / "foo_j.mli"), "I\n" + lines(intf_pieces));
      EXPECT_EQ(og_test::read_file(dir / "foo_j.ml"), lines(pieces));
    }
  }
  // Into a folder that does not exist: the write error, unless the text meets an error of its
  // own after it went out, small or large, even when the interface went out first.
  for (const int pieces : {1, 30000}) {
    const auto missing = (dir / "missing" / "foo").string();
    EXPECT_THROW(write(missing, pieces, pieces), std::system_error);
    // The folder is missing here too, but the error in the text takes precedence over the write
    // error.
    EXPECT_THROW(write(missing, pieces, pieces, true), ormel::Failure);
  }

  // An error after part of the texts went out keeps the files as they were, and no other file.
  for (const int pieces : {1, 30000}) {
    // For the small case the failed run has a one-line interface, so the 30,000 lines found
    // afterwards can only be from the earlier run.
    EXPECT_THROW(write((dir / "foo_j").string(), pieces, 30000, true), ormel::Failure);
    EXPECT_EQ(og_test::read_file(dir / "foo_j.mli"), "I\n" + lines(30000));
    EXPECT_EQ(og_test::read_file(dir / "foo_j.ml"), lines(30000));
    // The default-made iterator is the end of the listing. Two entries mean that no partly written
    // file was left beside the interface and the implementation.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
  }

  // Without a base name both texts go to standard output as one module expression, the
  // implementation first and the interface after it, although the interface was made first. Each
  // capture is read back before the next round starts a new one.
  for (const int pieces : {1, 30000}) {
    testing::internal::CaptureStdout();
    write(std::nullopt, pieces, pieces);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "struct\n" + lines(pieces) + "\nend :\nsig\nI\n" + lines(pieces) + "\nend\n");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

// The printed OCaml type definitions against the easy-format library itself: the documents
// built for the fixtures are rebuilt as OCaml values, rendered by the library, and the
// texts must be equal byte for byte. Skipped when the OCaml tools are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "easy_format/easy_format.h"
#include "ormel/quote.h"
#include "ormel/util.h"
#include "ormelgen_emit/typedefs/ocaml.h"
#include "ormelgen_emit/common/overloaded.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
namespace ef = easy_format;
namespace ocaml = ormelgen_emit::ocaml;
using ormelgen_emit::overloaded;

std::string flag(bool b) { return b ? "true" : "false"; }

std::string ocaml_of_param(const ef::list_param& p) {
  const char* wrap = p.wrap_body == ef::wrap::Wrap_atoms     ? "`Wrap_atoms"
                     : p.wrap_body == ef::wrap::Force_breaks ? "`Force_breaks"
                                                             : "`No_breaks";
  return "{ list with space_after_opening = " + flag(p.space_after_opening) +
         "; space_after_separator = " + flag(p.space_after_separator) +
         "; space_before_separator = " + flag(p.space_before_separator) +
         "; separators_stick_left = " + flag(p.separators_stick_left) +
         "; space_before_closing = " + flag(p.space_before_closing) +
         "; stick_to_label = " + flag(p.stick_to_label) +
         "; align_closing = " + flag(p.align_closing) + "; wrap_body = " + wrap +
         "; indent_body = " + std::to_string(p.indent_body) + " }";
}

// The node as an OCaml expression of type Easy_format.t.
std::string ocaml_of_node(const ef::node& n) {
  return std::visit(
      overloaded{
          [](const ef::Atom& a) { return "Atom (" + ormel::quote(a.text) + ", atom)"; },
          [](const ef::List& l) {
            std::string children;
            for (const auto& c : l.children) children += ocaml_of_node(*c) + ";\n";
            return "List ((" + ormel::quote(l.opening) + ", " + ormel::quote(l.separator) + ", " +
                   ormel::quote(l.closing) + ", " + ocaml_of_param(l.param) + "), [\n" + children +
                   "])";
          },
          [](const ef::Label& l) {
            return "Label ((" + ocaml_of_node(*l.label) +
                   ", { label with space_after_label = " + flag(l.param.space_after_label) +
                   "; indent_after_label = " + std::to_string(l.param.indent_after_label) +
                   " }), " + ocaml_of_node(*l.body) + ")";
          },
      },
      static_cast<const std::variant<ef::Atom, ef::List, ef::Label>&>(n));
}

// The document, and the text that the printer renders from it node by node.
struct rendering {
  std::string name;
  ef::node_ptr document;
  std::string text;
};

std::vector<rendering> documents_of(const std::string& name, const ormel::ast::full_module& m) {
  ocaml::module_groups groups;
  for (auto& g : ormel::util::tsort(m.body)) groups.emplace_back(g.is_cycle, std::move(g.items));
  const std::vector<std::pair<ocaml::pp_convs, std::optional<std::string>>> settings = {
      {ocaml::Deriving_conv{}, std::nullopt},
      {ocaml::Type_conv{{"sexp", "bin_io"}}, "T"},
      {ocaml::Type_attr{{"deriving_inline show", "ocaml.warning \"-32\""}}, std::nullopt},
  };
  std::vector<rendering> out;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const auto& [convs, aliases] = settings[i];
    out.push_back(
        {name + " #" + std::to_string(i),
         ocaml::document_of_ormel(convs, ocaml::target::Validate, aliases, m.head, groups),
         ocaml::ocaml_of_ormel(convs, ocaml::target::Validate, aliases, m.head, groups)});
  }
  return out;
}

// Shapes beyond the fixtures: deep nesting up to the indentation limit and over-wide items.
std::string stress_schema() {
  std::string nested = "int";
  // Polymorphic variants: OCaml nests no anonymous records.
  for (int i = 0; i < 40; ++i) nested = "[ V" + std::to_string(i) + " of " + nested + " ]";
  std::string wide(90, 'w');
  std::string schema = "type deep = " + nested + "\ntype " + wide + " = int\ntype wide_field = { " +
                       wide + " : " + wide + " list; x : (" + wide +
                       " * int) }\n"
                       "type wide_sum = [ A of " +
                       wide + " | B of (" + wide + " * " + wide + ") ]\n";
  // Definitions of 76 to 79 columns, each followed by one that breaks.
  for (int n = 76; n <= 79; ++n)
    schema += "type " + std::string(n - 11, 'v') + " = int\ntype after" + std::to_string(n) +
              " = { a : int; b : " + wide + " }\n";
  // Record fields whose box (name, type) is 74 to 77 columns, in the middle and at the end,
  // mutable or not; heads of 76 to 79 columns (longer with the type module's name).
  for (int n = 74; n <= 77; ++n) {
    const auto field = std::string(n - 11, 'f');
    const auto n_text = std::to_string(n);
    schema += "type edge" + n_text + " = { " + field + "1 : int list; " + field.substr(8) +
              "2 <ocaml mutable> : int list; " + field + "3 : int list }\n";
    schema += "type " + std::string(n - 7, 'h') + " = { a : int; b : " + wide + " }\n";
  }
  return schema;
}

TEST(TypedefOracle, MatchesEasyFormat) {
  if (std::system("ocamlfind query easy-format >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ocamlfind or easy-format is not installed";
  std::vector<rendering> all;
  for (const auto& entry : fs::directory_iterator(fs::path(OG_GOLDEN_DIR) / "typedefs")) {
    if (entry.path().extension() != ".ormel") continue;
    const auto m = ormel::util::load_file(entry.path().string()).first;
    for (auto& r : documents_of(entry.path().filename().string(), m)) all.push_back(std::move(r));
  }
  for (auto& r : documents_of("stress", ormel::util::load_string(stress_schema()).first))
    all.push_back(std::move(r));

  const auto dir = og_test::fresh_dir("oracle");
  std::string program = "open Easy_format\nlet () =\n";
  for (const auto& r : all)
    program += "  print_string (Pretty.to_string (" + ocaml_of_node(*r.document) +
               "));\n  print_string \"\\000\\n\";\n";
  og_test::write_file(dir / "oracle.ml", program);
  const auto build = og_test::run_program(
      "/bin/sh",
      {"sh", "-c",
       "ocamlfind ocamlopt -package easy-format -linkpkg oracle.ml -o oracle && ./oracle"},
      dir);
  ASSERT_EQ(build.status, 0) << build.err;

  std::size_t at = 0;
  for (const auto& r : all) {
    const auto end = build.out.find(std::string("\0\n", 2), at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(ef::pretty::to_string(*r.document), build.out.substr(at, end - at)) << r.name;
    EXPECT_EQ(r.text, build.out.substr(at, end - at)) << r.name;
    at = end + 2;
  }
  fs::remove_all(dir);
}

}  // namespace

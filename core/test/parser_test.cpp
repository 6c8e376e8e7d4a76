/*
 * Checks the schema parser on short inline texts: the trees and locations it builds, its error
 * messages, the ids it gives to shared types and its nesting limit. parse runs the lexer and the
 * parser over one string, and the dump overloads flatten the result into text, so a whole tree
 * with its offsets is compared in one step. parse_error does the same for failing input by
 * returning the text of the exception. Shared ids come from a counter that outlives a single
 * parse, so the tests on them count from a value drawn just before and not from fixed numbers.
 */
#include "ormel/parser.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "failure_of.h"
#include "ormel/annot.h"
#include "ormel/lexer.h"

namespace {

using namespace ormel::ast;

full_module parse(const std::string& text) {
  ormel::lexer::lexbuf lb(text);
  ormel::lexer::init_fname(lb, "f", 1);
  return ormel::parser::full_module(ormel::lexer::token, lb);
}

// Catches Ormel_error alone; an exception of another type escapes and fails the calling test. Text
// that parses gives "no error", which cannot match an expected message, so a case that wrongly
// succeeds is reported as a mismatch.
std::string parse_error(const std::string& text) {
  try {
    parse(text);
  } catch (const Ormel_error& e) {
    return e.what();
  }
  return "no error";
}

// A compact picture of a tree with the offsets of every location, for one-line texts (where
// they are the columns).
std::string span(const loc& l) {
  return fmt::format("@{}-{}", l.start_col, l.end_col);
}

std::string dump(const annot& a) {
  std::string out;
  for (const auto& s : a) {
    out += "<" + s.name + span(s.loc);
    for (const auto& f : s.fields) {
      // The span of an annotation field reaches to the end of its value: in <b x.y="v"> with x at
      // column 25 it is 25-32. A field without a value prints no equals sign, which keeps it apart
      // from one with an empty value.
      out += " " + f.name + span(f.loc) + (f.value ? "=" + *f.value : "");
    }
    out += ">";
  }
  return out;
}

// Declared ahead because types, variants, fields and cells contain one another, so the overloads
// below call these two before their definitions.
std::string dump(const type_ptr& e);
std::string dump(const cell& c);

std::string dump(const variant& v) {
  return std::visit(
      overloaded{[](const Variant& x) {
                   // The span of a variant runs from its name to the end of its payload,
                   // annotations included. For "[ A <x> of int <y> ]" in the table below it is
                   // 11-27, where 27 is the end of <y>. A null payload marks a variant without
                   // "of".
                   return x.name + span(x.loc) + dump(x.annot) +
                          (x.payload ? " of " + dump(x.payload) : "");
                 },
                 [](const Inherit& x) { return "inherit" + span(x.loc) + " " + dump(x.type); }},
      v);
}

std::string dump(const field& f) {
  return std::visit(
      overloaded{[](const Field& x) {
                   // Indexed by the numeric value of the field kind, so the order here must follow
                   // the enumerators: required, optional, with default. A new kind needs an entry,
                   // or the index runs past the array.
                   static const char* const kinds[] = {"", "?", "~"};
                   return kinds[static_cast<int>(x.kind)] + x.name + span(x.loc) + dump(x.annot) +
                          ": " + dump(x.type);
                 },
                 [](const Inherit& x) { return "inherit" + span(x.loc) + " " + dump(x.type); }},
      f);
}

template <typename Items>
std::string dump_all(const Items& items, const char* sep) {
  std::string out;
  // The separator goes in front of each item but the first, told by the text so far being empty.
  // This works because no dump of an item is empty.
  for (const auto& item : items) out += (out.empty() ? "" : sep) + dump(item);
  return out;
}

std::string dump(const cell& c) {
  return "cell" + span(c.loc) + dump(c.annot) + " " + dump(c.type);
}

template <typename Unary>
std::string dump_unary(const char* kind, const Unary& u) {
  return kind + span(u.loc) + "(" + dump(u.type) + ")" + dump(u.annot);
}

// For sums, records and tuples the span stands right after the opening bracket and the annotations
// after the closing one. The span itself covers those annotations too: "[ inherit v ] <z>"
// starting at column 9 has 9-26, and <z> alone has 23-26.
std::string dump(const type_ptr& e) {
  return std::visit(
      overloaded{
          [](const Sum& x) {
            return "[" + span(x.loc) + " " + dump_all(x.variants, " | ") + "]" + dump(x.annot);
          },
          [](const Record& x) {
            return "{" + span(x.loc) + " " + dump_all(x.fields, "; ") + "}" + dump(x.annot);
          },
          [](const Tuple& x) {
            return "(" + span(x.loc) + " " + dump_all(x.cells, " * ") + ")" + dump(x.annot);
          },
          [](const List& x) { return dump_unary("list", x); },
          [](const Option& x) { return dump_unary("option", x); },
          [](const Nullable& x) { return dump_unary("nullable", x); },
          [](const Shared& x) { return dump_unary("shared", x); },
          [](const Wrap& x) { return dump_unary("wrap", x); },
          [](const Name& x) {
            // A name carries two spans: the first includes its annotations, the second ends with
            // the name itself. In "int <a> list <b>" starting at column 15, int prints as
            // 15-23/15-19. Both are printed so that a mix-up of the two shows in the comparison.
            return x.inst.name + span(x.loc) + "/" + span(x.inst_loc()) + "(" +
                   dump_all(x.inst.args.to_vector(), ", ") + ")" + dump(x.annot);
          },
          [](const Tvar& x) { return "'" + x.name + span(x.loc); },
      },
      *e);
}

std::string dump(const full_module& m) {
  std::string out = "head" + span(m.head.loc) + dump(m.head.annot);
  for (const auto& item : m.body) {
    const type_def& d = item.def;
    // Parameters are printed without their quote mark and always inside parentheses, so a type
    // without parameters shows "()" and one with 'a and 'b shows "(a,b)".
    out += "\ntype" + span(d.loc) + " (" + fmt::format("{}", fmt::join(d.param, ",")) + ") " +
           d.name + dump(d.annot) + " = " + dump(d.expr);
  }
  return out;
}

}  // namespace

namespace {

TEST(Parser, TreesAndLocations) {
  // A name without arguments, or a chain of applications that begins with one, starts where the
  // token before it ends and not at its own first letter. In "type t = int" the word int stands at
  // 9-12, but its span is 8-12 because '=' ends at 8. Brackets, type variables and parenthesized
  // argument lists start at their own first character, as the 9 of "{}" in "type t = {}" shows.
  // One type in parentheses is a tuple of one cell, with or without a trailing star.
  const struct {
    std::string in, tree;
  } cases[] = {
      {"", "head@0-0"},
      {"<a x> <b>", "head@0-9<a@0-5 x@3-4><b@6-9>"},
      {"type t = int", "type@0-12 () t = int@8-12/@8-12()"},
      {"type t = {}", "type@0-11 () t = {@9-11 }"},
      {"type t = []", "type@0-11 () t = [@9-11 ]"},
      {"type t = ()", "type@0-11 () t = (@9-11 )"},
      {"type t = (int)", "type@0-14 () t = (@9-14 cell@10-13 int@10-13/@10-13())"},
      {"type t = (int *)", "type@0-16 () t = (@9-16 cell@10-13 int@10-13/@10-13())"},
      {"type t = (int * string *)",
       "type@0-25 () t = (@9-25 cell@10-13 int@10-13/@10-13() * cell@15-22 "
       "string@15-22/@15-22())"},
      {"type t = (: int)", "type@0-16 () t = (@9-16 cell@10-15 int@11-15/@11-15())"},
      {R"(type t = (<a> : int * <b x.y="v"> : string))",
       "type@0-43 () t = (@9-43 cell@10-19<a@10-13> int@15-19/@15-19() * "
       "cell@22-42<b@22-33 x.y@25-32=v> string@35-42/@35-42())"},
      {R"(type t = (<a b . c = 'X' d> : int))",
       "type@0-34 () t = (@9-34 cell@10-33<a@10-27 b.c@13-24=X d@25-26> int@29-33/@29-33())"},
      {"type t = { a : int; }", "type@0-21 () t = {@9-21 a@11-18: int@14-18/@14-18()}"},
      {"type t = { ?a : int option; ~b : int }",
       "type@0-38 () t = {@9-38 ?a@11-26: option@15-26(int@15-19/@15-19()); "
       "~b@28-36: int@32-36/@32-36()}"},
      {"type t = { inherit u; a <x> : 'a }",
       "type@0-34 () t = {@9-34 inherit@11-20 u@18-20/@18-20(); a@22-32<x@24-27>: 'a@30-32}"},
      {"type t = [ | A | B of int ]",
       "type@0-27 () t = [@9-27 A@13-14 | B@17-25 of int@21-25/@21-25()]"},
      {"type t = [ A <x> of int <y> ]",
       "type@0-29 () t = [@9-29 A@11-27<x@13-16> of int@19-27/@19-23()<y@24-27>]"},
      {"type t = [ inherit v ] <z>",
       "type@0-26 () t = [@9-26 inherit@11-20 v@18-20/@18-20()]<z@23-26>"},
      {"type ('a, 'b) t = ('a, 'b) u", "type@0-28 (a,b) t = u@18-28/@18-28('a@19-21, 'b@23-25)"},
      {"type t = int list option", "type@0-24 () t = option@8-24(list@8-17(int@8-12/@8-12()))"},
      {"type 'a t <a> = int <a> list <b>",
       "type@0-32 (a) t<a@10-13> = list@15-32(int@15-23/@15-19()<a@20-23>)<b@29-32>"},
      {"type t = (int) list", "type@0-19 () t = list@9-19((@9-14 cell@10-13 int@10-13/@10-13()))"},
      {"type t = { a : int } wrap nullable",
       "type@0-34 () t = nullable@9-34(wrap@9-25({@9-20 a@11-18: int@14-18/@14-18()}))"},
      {"type t = (int list * string)",
       "type@0-28 () t = (@9-28 cell@10-18 list@10-18(int@10-13/@10-13()) * "
       "cell@20-27 string@20-27/@20-27())"},
      {"type t = int shared <share id=\"x\">",
       "type@0-34 () t = shared@8-34(int@8-12/@8-12())<share@20-34 id@27-33=x>"},
      {"type t = int type u = 'a", "type@0-12 () t = int@8-12/@8-12()\ntype@13-24 () u = 'a@22-24"},
  };
  for (const auto& c : cases) {
    // Without module annotations the head is empty, at the initial position.
    const std::string expected = c.tree.starts_with("head") ? c.tree : "head@0-0\n" + c.tree;
    // The source text is attached to the check because the failure would otherwise show two dumps
    // without the input they came from.
    EXPECT_EQ(dump(parse(c.in)), expected) << c.in;
  }
}

}  // namespace

namespace {

// Every message at its location; the text after `File "f", line 1, characters `.
TEST(Parser, Messages) {
  // A parser message points at the token that cannot continue the text, and at the end of input
  // the range is empty, as 4-4 for "type". Wrong argument counts are the exception: they cover the
  // whole application, annotations included, as 14-23 for " wrap <x>". They also win over the
  // stray token behind it, since the open type is finished before the token is reported. Lexical
  // messages have no colon after the range, parser messages do.
  const struct {
    std::string in, error;
  } cases[] = {
      // Lexical errors pass through, joined with "\n" alone.
      {"type t = #", "9-10\nIllegal character \"#\""},
      {"type t <a x=\"\\q\">", "13-14\nInvalid escape sequence"},
      {"type t <a x=\"\\256\">", "13-17\nInvalid escape sequence"},
      {"type t <a x=\"", "13-13\nUnterminated string"},
      {"(* type", "7-7\nUnterminated comment"},
      {"type t = list #", "14-15\nIllegal character \"#\""},  // read before list is applied
      // The module body.
      {"int", "0-3:\nSyntax error"},
      {"<a> >", "4-5:\nSyntax error"},
      {"type t = int )", "13-14:\nSyntax error"},
      {"type t = 'a <x>", "12-13:\nSyntax error"},
      // Definitions and parameters.
      {"type = int", "5-6:\nExpecting type name"},
      {"type", "4-4:\nExpecting type name"},
      {"type t int", "7-10:\nExpecting '='"},
      {"type t <a> 'b = int", "11-13:\nExpecting '='"},
      {"type t = A", "9-10:\nExpecting type expression"},
      {"type t = \"s\"", "11-12:\nExpecting type expression"},
      {"type t = <a> int", "9-10:\nExpecting type expression"},
      {"type ('a 'b) t = int", "9-11:\nExpecting ')'"},
      {"type () t = int", "6-7:\nSyntax error"},
      {"type ('a,) t = int", "9-10:\nSyntax error"},
      {"type 'a = int", "8-9:\nSyntax error"},
      {"type ('a) = int", "10-11:\nSyntax error"},
      // Annotations.
      {"type t <> = int", "8-9:\nExpecting lowercase identifier"},
      {"type t = int <", "14-14:\nExpecting lowercase identifier"},
      {"type t <a = int", "10-11:\nExpecting '>'"},
      {"type t <a b=\"x\" => = int", "16-17:\nExpecting '>'"},
      {"type t <a b=c> = int", "12-13:\nSyntax error"},
      {"type t <a b.> = int", "12-13:\nSyntax error"},
      // Records.
      {"type t = { a }", "13-14:\nExpecting ':'"},
      {"type t = { ?a <x> = int }", "18-19:\nExpecting ':'"},
      {"type t = { a : }", "15-16:\nExpecting type expression after ':'"},
      {"type t = { a : int ]", "19-20:\nExpecting '}'"},
      {"type t = { a : int; ; }", "20-21:\nExpecting '}'"},
      {"type t = { a : int", "18-18:\nExpecting '}'"},
      {"type t = { a : int b : int }", "21-22:\nExpecting '}'"},
      {"type t = { a : 'a <x> }", "18-19:\nExpecting '}'"},
      {"type t = { ]", "11-12:\nSyntax error"},
      {"type t = { ; }", "11-12:\nSyntax error"},
      {"type t = { ? }", "13-14:\nSyntax error"},
      {"type t = { inherit }", "19-20:\nSyntax error"},
      {"type t = { a : (int ]", "20-21:\nSyntax error"},
      // Sums.
      {"type t = [ A of ]", "16-17:\nExpecting type expression after 'of'"},
      {"type t = [ A B ]", "13-14:\nExpecting ']'"},
      {"type t = [ A of int; ]", "19-20:\nExpecting ']'"},
      {"type t = [ A | ]", "15-16:\nSyntax error"},
      {"type t = [ | ]", "13-14:\nSyntax error"},
      {"type t = [ inherit ]", "19-20:\nSyntax error"},
      // Parentheses: tuples and argument lists.
      {"type t = ( ]", "11-12:\nExpecting ')'"},
      {"type t = (int * ]", "16-17:\nExpecting ')'"},
      {"type t = (int * string ]", "23-24:\nExpecting ')'"},
      {"type t = (int * <a> : int ]", "26-27:\nExpecting ')'"},
      {"type t = (int, string ]", "22-23:\nExpecting ')'"},
      {"type t = (int ]", "14-15:\nSyntax error"},
      {"type t = (int, ]", "15-16:\nSyntax error"},
      {"type t = (int, string) ]", "23-24:\nSyntax error"},
      {"type t = (<a> int)", "14-17:\nSyntax error"},
      {"type t = (<a> : int ]", "20-21:\nSyntax error"},
      {"type t = (<a> : int, string) u", "19-20:\nSyntax error"},
      // Built-in names with a wrong number of arguments, also found while closing.
      {"type t = (int, string) list", "9-27:\nlist expects one argument"},
      {"type t = option", "8-15:\noption expects one argument"},
      {"type t = list )", "8-13:\nlist expects one argument"},
      {"type t = { a : wrap <x> ]", "14-23:\nwrap expects one argument"},
      {"type t = (int * list ]", "15-20:\nlist expects one argument"},
      {"type t = (list ]", "15-16:\nSyntax error"},
      {"type t = (shared <a> <b ]", "24-25:\nExpecting '>'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_error(c.in), "File \"f\", line 1, characters " + c.error) << c.in;
  }
}

TEST(Parser, ReadsNothingAfterTheEnd) {
  ormel::lexer::lexbuf lb("type t = int");
  bool ended = false;
  // Wraps the real lexer to watch each request for a token. The flag is tested before the lexer is
  // called, so the request after the end of input is the one that fails.
  const ormel::parser::token_fn next = [&ended](ormel::lexer::lexbuf& b) {
    EXPECT_FALSE(ended) << "token read after EOF";
    auto t = ormel::lexer::token(b);
    ended = t.kind == ormel::parser::token_kind::EOF_;
    return t;
  };
  EXPECT_EQ(ormel::parser::full_module(next, lb).body.size(), 1u);
  // Without this check the test would also pass if the parser stopped early and never asked for
  // the end of input.
  EXPECT_TRUE(ended);
}

TEST(Parser, LocationsAcrossLines) {
  EXPECT_EQ(parse_error("type t = {\n  a : int;\n  b\n}"),
            "File \"f\", line 4, characters 0-1:\nExpecting ':'");
  const full_module m = parse("type t =\n  int\n  list");
  EXPECT_EQ(string_of_loc(m.body[0].def.loc), "File \"f\", line 1, characters 0-21");
  EXPECT_EQ(string_of_loc(loc_of_type_expr(*m.body[0].def.expr)),
            "File \"f\", line 1, characters 8-21");
}

// Reading the counter also advances it: the id returned here is used up, and the next one created
// is one higher.
int next_id() { return std::stoi(ormel::annot::create_id()); }

// Ids come from the process-wide counter: inner applications first, never reused.
TEST(Parser, ShareIds) {
  const int before = next_id();
  const full_module m = parse("type t = (int shared shared * int shared)");
  const auto& cells = std::get<Tuple>(*m.body[0].def.expr).cells;
  // Takes the first field of the first annotation section, which is where these tests find the
  // generated share id. std::get throws if the node is not a Shared one, so a wrong tree fails the
  // test as well.
  const auto id = [](const type_expr& e) { return std::get<Shared>(e).annot[0].fields[0].value; };
  const auto& outer = *cells[0].type;
  EXPECT_EQ(id(*std::get<Shared>(outer).type), std::to_string(before + 1));
  EXPECT_EQ(id(outer), std::to_string(before + 2));
  EXPECT_EQ(id(*cells[1].type), std::to_string(before + 3));

  // A shared type closed on the way to a message point takes an id; one left open does not.
  const int start = next_id();
  // The parse takes start + 1 before it fails, so the next draw gives start + 2. The second text
  // takes none, and the draw after it gives start + 3. Running these lines in another order, or
  // drawing ids in between, breaks the numbers.
  parse_error("type t = int shared )");
  EXPECT_EQ(next_id(), start + 2);
  parse_error("type t = (int shared ]");
  EXPECT_EQ(next_id(), start + 3);
}

TEST(Parser, DuplicateShareIdFailsAtItsLocation) {
  // The message is placed at the first id field, columns 27-33, and lists the later one at 42-48
  // as the other place.
  EXPECT_EQ(ormel_test::failure_of(
                [] { parse("type t = int shared <share id=\"a\"> <share id=\"b\">"); }),
            "File \"f\", line 1, characters 27-33:\nDuplicate annotation share.id (also in:\n"
            "  File \"f\", line 1, characters 42-48\n)");
}

// Nesting is bounded, so that no pass over the tree runs out of stack.
TEST(Parser, DeepNesting) {
  // The limit is read from the parser, so the texts and the expected columns follow when it
  // changes. The two builders reach a given depth differently: nested(n) has n + 1 levels because
  // int counts as one, while applied(n) has n levels, int and n - 1 lists.
  const int max = ormel::parser::max_type_depth;
  const auto nested = [](int n) {
    return "type t = " + std::string(n, '(') + "int" + std::string(n, ')');
  };
  const auto applied = [](int n) {
    std::string text = "type t = int";
    for (int i = 1; i < n; ++i) text += " list";
    return text;
  };
  EXPECT_EQ(parse(nested(max - 1)).body.size(), 1u);  // int is one level more
  EXPECT_EQ(parse(applied(max)).body.size(), 1u);
  const std::string message = fmt::format("Type expression nested more than {} levels deep", max);
  // Parentheses are counted on the way in, so the error points at the opening one that exceeds the
  // limit. The first stands at column 9, which puts number max + 1 at column 9 + max.
  EXPECT_EQ(
      parse_error(nested(max + 1)),
      fmt::format("File \"f\", line 1, characters {0}-{1}:\n{2}", 9 + max, 10 + max, message));
  // Applications grow outwards from int, so the error covers all of it up to the list that exceeds
  // the limit: 12 columns for "type t = int" and 5 for each of the max lists, starting at 8 where
  // '=' ends.
  EXPECT_EQ(parse_error(applied(max + 1)),
            fmt::format("File \"f\", line 1, characters 8-{}:\n{}", 12 + 5 * max, message));
  // A record, a sum or a tuple counts one level like any other node.
  const std::string deepest = applied(max).substr(9);
  for (const std::string& wrapped :
       {"{ f : " + deepest + " }", "[ A of " + deepest + " ]", "(" + deepest + " * int)"}) {
    EXPECT_EQ(parse_error("type t = " + wrapped),
              fmt::format("File \"f\", line 1, characters 9-{}:\n{}", 9 + wrapped.size(), message));
  }
  // Far beyond the limit, these texts must still end in the message and not exhaust the stack.
  // Only the message is looked for, because the columns are covered above.
  EXPECT_NE(parse_error(nested(1'000'000)).find(message), std::string::npos);
  EXPECT_NE(parse_error(applied(1'000'000)).find(message), std::string::npos);
}

}  // namespace

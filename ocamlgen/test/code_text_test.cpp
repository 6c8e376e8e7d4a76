// The code writer, its templates, and the located generation errors.
#include "ormelgen_emit/common/code_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "ormel/failure.h"
#include "ormelgen_emit/common/error.h"

namespace {

using ormelgen_emit::operator""_code;

// Code text indents a piece written again deeper at its line starts only: a newline inside a
// line (a text of the schema) is no line start.
TEST(CodeText, PiecesWrittenDeeperKeepNewlinesInsideLines) {
  ormelgen_emit::code_text piece;
  piece.line(0, "a");
  piece.line(2, "b\nc");
  piece.line(2, "d");
  piece.line(4, "e");
  piece.line(0, "f\ng");
  const std::string_view flat = "a\n  b\nc\n  d\n    e\nf\ng\n";
  EXPECT_EQ(piece.view(), flat);
  ormelgen_emit::code_text out;
  out.line(0, "(");
  out.append(piece, 4);
  out.append(piece, 0);
  EXPECT_EQ(out.view(), "(\n    a\n      b\nc\n      d\n        e\n    f\ng\n" + std::string(flat));
}

// Lines written again come from their first place, the lines after them left out, deeper at
// line starts only; the text grows from within itself.
TEST(CodeText, LinesWrittenAgainFromTheirFirstPlace) {
  ormelgen_emit::code_text out;
  out.line(0, "head");
  const auto first = out.line_count();
  out.line(2, "a\nb");
  out.line(2, "c");
  out.line(4, "d");
  const auto last = out.line_count();
  out.line(0, "e" + std::string(600, 'x') + "f");
  out.repeat(first, last, 4);
  out.repeat(last, last, 2);
  EXPECT_EQ(out.view(), "head\n  a\nb\n  c\n    d\ne" + std::string(600, 'x') +
                            "f\n      a\nb\n      c\n        d\n");
  EXPECT_EQ(out.line_count(), 8u);
}

// Indentation past one block of blanks, and lines shorter than the blanks written before them:
// the text is exactly its lines, whatever their depth.
TEST(CodeText, DeepLinesAreIndentedExactly) {
  for (const int depth : {0, 1, 30, 31, 32, 33, 64, 65, 130}) {
    ormelgen_emit::code_text out;
    out.line(depth, "a");
    out.line(0, "");
    out.line(depth, "bc");
    out.repeat(0, 3, depth + 1);
    const auto blanks = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
    const auto once = blanks(depth) + "a\n\n" + blanks(depth) + "bc\n";
    const auto again =
        blanks(2 * depth + 1) + "a\n" + blanks(depth + 1) + "\n" + blanks(2 * depth + 1) + "bc\n";
    EXPECT_EQ(out.view(), once + again) << depth;
    ormelgen_emit::code_text deeper;
    deeper.append(out, depth);
    EXPECT_EQ(deeper.line_count(), 6u);
    EXPECT_EQ(deeper.view().size(), out.view().size() + 6 * static_cast<std::size_t>(depth));
  }
}

// A template is written as laid out in the source, less the indentation its lines share; a hole
// of code is written at its column, however deep the template itself stands.
TEST(CodeText, TemplatesIndentTheirNestedCode) {
  ormelgen_emit::code_text out;
  const std::string name = "f";
  const auto cases = [&](std::string_view arm) {
    out.emit(R"(
      | $arm$ ->
        $$$arm$
    )"_code,
             {{"arm", arm}});
  };
  out.emit(R"(
    let $name$ x =
      match x with
        $cases$

    $maybe$
    $empty$ $empty$
    (* $empty$ *)
  )"_code,
           {{"name", name},
            {"cases",
             [&] {
               cases("A");
               out.emit("$nested$"_code, {{"nested", [&] { cases("B"); }}});
             }},
            {"maybe", ""},
            {"empty", std::string_view()}});
  EXPECT_EQ(out.view(),
            "let f x =\n  match x with\n    | A ->\n      $A\n    | B ->\n      $B\n\n(*  *)\n");
  EXPECT_EQ(out.indent, 0);
  for (const auto bad : {"$missing$"_code, "a $code$"_code}) {
    ormelgen_emit::code_text o;
    EXPECT_THROW(o.emit(bad, {{"code", [] {}}}), std::logic_error);
  }
}

// A template is read when the program is compiled: its lines, each cut into fixed text and
// holes, less the blank lines at its ends and the indentation its lines share.
TEST(CodeText, TemplatesAreReadWhenCompiled) {
  constexpr auto tmpl = R"(
      let $name$ x =
        $$$cases$

          $maybe$ $$
      $code$
  )"_code;
  static_assert(tmpl.lines.size() == 5 && tmpl.pieces.size() == 9);
  constexpr std::array<std::pair<int, bool>, 5> columns{
      {{0, true}, {2, true}, {0, false}, {4, true}, {0, false}}};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(tmpl.lines[i].column, columns[i].first) << i;
    EXPECT_EQ(tmpl.lines[i].fixed_text, columns[i].second) << i;
    EXPECT_EQ(tmpl.lines[i].hole_alone, i == 4) << i;
  }
  for (const std::string_view maybe : {"", "y"}) {
    ormelgen_emit::code_text out;
    out.indent = 3;
    out.emit(tmpl, {{"name", "f"}, {"cases", "A"}, {"maybe", maybe}, {"code", [&] {
                       out.emit("| B"_code);
                     }}});
    EXPECT_EQ(out.view(), "   let f x =\n     $A\n\n       " + std::string(maybe) + " $\n   | B\n");
    EXPECT_EQ(out.indent, 3);
  }
  // At the limits, a template is read; past them it does not compile (the compiler's message is
  // tested by malformed_code_template.cpp).
  constexpr auto readable = [](std::string_view t) {
    ormelgen_emit::code_templates::read(
        t, [](int, bool, bool, std::size_t) {}, [](std::string_view, bool) {});
    return true;
  };
  static_assert(readable(std::string(40, '$')));
  // Hole names are compared packed in 16 bytes.
  static_assert(readable("$" + std::string(16, 'a') + "$"));
}

// An integer fills a hole with its digits, up to the widest of 64 bits; a character or a truth
// value fills none.
TEST(CodeText, IntegersFillHolesWithTheirDigits) {
  ormelgen_emit::code_text out;
  out.emit("$zero$ $negative$ $min$ $max$ $size$"_code,
           {{"zero", 0},
            {"negative", -7},
            {"min", std::numeric_limits<std::int64_t>::min()},
            {"max", std::numeric_limits<std::uint64_t>::max()},
            {"size", std::size_t{42}}});
  EXPECT_EQ(out.view(), "0 -7 -9223372036854775808 18446744073709551615 42\n");
  using ormelgen_emit::code_text;
  using ormelgen_emit::hole_name;
  static_assert(!std::is_constructible_v<code_text::hole, hole_name, char>);
  static_assert(!std::is_constructible_v<code_text::hole, hole_name, bool>);
}

// Code written once into another writer fills holes at two columns, each of its lines there;
// like a hole of code, it stands alone on its line.
TEST(CodeText, CodeWrittenAlreadyFillsHolesAtTheirColumns) {
  ormelgen_emit::code_text body;
  body.emit(R"(
    match x with
      | A -> 1
  )"_code);
  ormelgen_emit::code_text out;
  out.emit(R"(
    let f x =
      $body$
    let g = fun x ->
        $body$
  )"_code,
           {{"body", body}});
  EXPECT_EQ(out.view(),
            "let f x =\n  match x with\n    | A -> 1\nlet g = fun x ->\n    match x with\n"
            "      | A -> 1\n");
  EXPECT_THROW(out.emit("a $body$"_code, {{"body", body}}), std::logic_error);
}

// A piece written with a margin, at the depth where it goes, comes out as one written without
// it and placed there; deeper, it takes the blanks past its margin; a clear keeps the margin.
// Its holes' texts are of every length around those copied in one or two moves.
TEST(CodeText, PiecesWrittenWithTheirMarginArePlacedAlike) {
  for (int length = 0; length <= 40; ++length) {
    const std::string text(static_cast<std::size_t>(length), 'x');
    const auto write = [&](ormelgen_emit::code_text& piece) {
      piece.clear();
      piece.emit(R"(
        match x with
          | A -> "$text$"

          | B -> $text$
      )"_code,
                 {{"text", text}});
    };
    ormelgen_emit::code_text plain, margin;
    margin.margin = 2;
    write(plain);
    margin.line(0, "dropped");
    write(margin);
    for (const int column : {2, 5}) {
      ormelgen_emit::code_text a, b;
      a.line(0, "let f x =");
      b.line(0, "let f x =");
      a.append(plain, column);
      b.append(margin, column);
      EXPECT_EQ(a.view(), b.view()) << length << " " << column;
      EXPECT_EQ(a.line_count(), b.line_count());
    }
    const auto blanks = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
    EXPECT_EQ(plain.view(),
              "match x with\n  | A -> \"" + text + "\"\n\n  | B -> " + text + "\n");
    EXPECT_EQ(margin.view().substr(0, 2 + 12 + 1), blanks(2) + "match x with\n");
  }
  ormelgen_emit::code_text deep, out;
  deep.margin = 4;
  deep.line(0, "a");
  EXPECT_THROW(out.append(deep, 3), std::logic_error);
}

ormel::ast::loc at(int line_no, int bol, int start, int end) {
  return {{"foo.ormel", line_no, bol, start}, {"foo.ormel", line_no, bol, end}};
}

std::string message_of(void (*f)()) {
  try {
    f();
  } catch (const ormel::Failure& e) {
    return e.what();
  }
  return "no failure";
}

TEST(Error, LocatedMessagesForOneTwoAndThreePlaces) {
  EXPECT_EQ(message_of([] { ormelgen_emit::error::error(at(3, 10, 15, 19), "Cyclic"); }),
            "File \"foo.ormel\", line 3, characters 5-9:\nCyclic");
  EXPECT_EQ(
      message_of([] { ormelgen_emit::error::error2(at(1, 0, 0, 1), "m1", at(2, 5, 6, 8), "m2"); }),
      "File \"foo.ormel\", line 1, characters 0-1:\nm1\n"
      "File \"foo.ormel\", line 2, characters 1-3:\nm2");
  EXPECT_EQ(message_of([] {
              ormelgen_emit::error::error3(at(1, 0, 0, 1), "a", at(1, 0, 1, 2), "b", at(1, 0, 2, 3),
                                           "c");
            }),
            "File \"foo.ormel\", line 1, characters 0-1:\na\n"
            "File \"foo.ormel\", line 1, characters 1-2:\nb\n"
            "File \"foo.ormel\", line 1, characters 2-3:\nc");
}

}  // namespace

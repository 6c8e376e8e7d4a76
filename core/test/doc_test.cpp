/*
 * Checks doc markup in both directions: strings are read into blocks of text, code and
 * preformatted text, and blocks are printed back as markup or rendered as HTML. Results are
 * compared by value and failures by message. Two distinct locations, one for the caller and one
 * for the annotation field, show where a fault is placed.
 */
#include "ormel/doc.h"

#include <gtest/gtest.h>

#include "ormel/doc_lexer.h"
#include "failure_of.h"
#include "ormel/quote.h"

namespace {

using namespace ormel;
using doc_types::block;
using doc_types::Code;
using document = doc_types::doc;
using doc_types::Paragraph;
using doc_types::Pre;
using doc_types::Text;

block P(std::vector<doc_types::inline_> inlines) { return Paragraph{std::move(inlines)}; }

// After the file name come the line, the offset where that line starts and the offset of the
// position, so characters 4-10 are 24 - 20 and 30 - 20.
const ast::loc here{{"a.ormel", 3, 20, 24}, {"a.ormel", 3, 20, 30}};
const std::string here_text = "File \"a.ormel\", line 3, characters 4-10";

using ormel_test::failure_of;

// A run of blanks in text or code becomes one blank, dropped at the end of a paragraph or code
// element. Preformatted text keeps its blanks, but loses one newline next to each delimiter and
// has a tab widened to eight blanks.
TEST(DocRead, Markup) {
  const struct {
    std::string in;
    document out;
  } cases[] = {
      {"", {}},
      {" \t\r\n\n ", {}},
      {"  hello  world  ", {P({Text{" hello world"}})}},
      {"a\nb\r\nc\rd", {P({Text{"a b c d"}})}},
      {"\n\na\n \t\nb\n\n\n\nc\n\n", {P({Text{"a"}}), P({Text{"b"}}), P({Text{"c"}})}},
      {"x {{code}} y", {P({Text{"x "}, Code{"code"}, Text{" y"}})}},
      {"{{ a \n\n b  }}", {P({Code{" a b"}})}},
      {"{{}}{{ \n }}", {P({Code{""}, Code{""}})}},
      {"{{a{b\\\\}}", {P({Code{"a{b\\"}})}},
      {"{{\\}}}x}}", {P({Code{"}}}x"}})}},
      {"{{a}b\\c}}", {P({Code{"a}b\\c"}})}},
      {"{{{\nl1\n\tl2\r\nl3\rx\n}}}", {Pre{"l1\n        l2\nl3\rx"}}},
      {"{{{\n\nl\n\n}}}", {Pre{"\nl\n"}}},
      {"{{{a\\\\b\\}}}}} }}}", {Pre{"a\\b}}}}} "}}},
      {"text  {{{pre}}} more", {P({Text{"text"}}), Pre{"pre"}, P({Text{" more"}})}},
      {"a\n\n \n {{{p}}}\n\nb", {P({Text{"a"}}), Pre{"p"}, P({Text{"b"}})}},
      {"{{{{x}}}", {Pre{"{x"}}},
      {"\\{{ \\{{{ \\}} \\x { } \\\\", {P({Text{"{{ {{{ \\}} \\x { } \\"}})}},
      {"caf\xc3\xa9 \x0c", {P({Text{"caf\xc3\xa9 \x0c"}})}},
  };
  for (const auto& c : cases) EXPECT_EQ(doc_lexer::parse_string(c.in), c.out) << c.in;
}

// An escaped closing delimiter counts as content, so {{b \}} is still open when the input ends.
TEST(DocRead, UnclosedElementsFailAtTheGivenLocation) {
  const struct {
    std::string in, message;
  } cases[] = {
      {"a {{b", "Missing `}}'"},
      {"{{b \\}}", "Missing `}}'"},
      {"{{{x", "Missing `}}}'"},
      {"{{{x\\}}}", "Missing `}}}'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of([&] { doc_lexer::parse_string(c.in); }), c.message) << c.in;
    EXPECT_EQ(failure_of([&] { doc::text::parse(here, c.in); }),
              here_text + ":\nInvalid format for doc.text " + quote(c.in) + ":\nFailure(\"" +
                  c.message + "\")");
  }
}

TEST(DocLookup, GetDoc) {
  const ast::loc field_loc{{"a.ormel", 1, 0, 0}, {"a.ormel", 1, 0, 1}};
  const auto doc_text = [&](std::optional<std::string> v) {
    return ast::annot{{"doc", field_loc, {{"text", field_loc, std::move(v)}}}};
  };
  // No annotation gives no document, while a blank text gives an empty one, and the two must stay
  // distinct.
  EXPECT_EQ(doc::get_doc(here, {}), std::nullopt);
  EXPECT_EQ(doc::get_doc(here, doc_text(" ")), document{});
  EXPECT_EQ(doc::get_doc(here, doc_text("hi")), (document{P({Text{"hi"}})}));
  // Markup errors name the caller's location, lookup errors the field's.
  EXPECT_EQ(failure_of([&] { doc::get_doc(here, doc_text("{{")); }).substr(0, here_text.size()),
            here_text);
  EXPECT_EQ(failure_of([&] { doc::get_doc(here, doc_text(std::nullopt)); }),
            "File \"a.ormel\", line 1, characters 0-1:\nMissing value for annotation doc.text");
  auto twice = doc_text("a").to_vector();
  twice.push_back(twice.front());
  EXPECT_NE(failure_of([&] { doc::get_doc(here, twice); }).find("Duplicate annotation doc.text"),
            std::string::npos);
}

// The code {x} is printed with blanks inside its delimiters, since {{{x}}} would read as
// preformatted text. Blocks are joined by an empty line even when they are empty, hence the four
// leading newlines of the fifth case.
TEST(DocPrint, EscapesAndCompacts) {
  const struct {
    document in;
    std::string out;
  } cases[] = {
      {{P({Text{"a  {{  b"}})}, "a \\{{ b"},
      {{P({Text{" \t"}, Code{" x  \n y "}, Text{"\\"}})}, "{{x y}} \\\\"},
      {{P({Code{"a}}b\\"}})}, "{{a\\}}b\\\\}}"},
      {{P({Code{"{x}"}})}, "{{ {x} }}"},
      {{P({Code{""}}), Pre{""}, Pre{"\tx}}}"}}, "\n\n\n\n{{{\n\tx\\}}}\n}}}"},
      {{Pre{"\nx\n"}}, "{{{\nx\n}}}"},
  };
  for (const auto& c : cases) EXPECT_EQ(doc::text::print_blocks(c.in), c.out);
}

// The blank printed between the text and the code is read back as part of the text, which
// therefore ends in "b " instead of "b".
TEST(DocPrint, ReadsBackAsTheSameWords) {
  const document d = {P({Text{"a {{{ \\ b"}, Code{"c }} \\ {{"}}), Pre{"x\\}}}\ny"}};
  EXPECT_EQ(doc_lexer::parse_string(doc::text::print_blocks(d)),
            (document{P({Text{"a {{{ \\ b "}, Code{"c }} \\ {{"}}), Pre{"x\\}}}\ny"}}));
}

// Quotes are escaped as well as angle brackets and ampersands, and an empty document still gets
// its div.
TEST(DocHtml, Rendering) {
  EXPECT_EQ(doc::html_of_doc({P({Text{"a<b"}})}),
            "\n<div class=\"ormel-doc\">\n<p>\na&lt;b\n</p>\n\n</div>\n");
  EXPECT_EQ(doc::html_of_doc({P({Text{"x "}, Code{"\"&>"}, Text{" y"}}), Pre{"<p>\n"}}),
            "\n<div class=\"ormel-doc\">\n<p>\nx <code>&quot;&amp;&gt;</code> y\n</p>\n"
            "<pre>\n&lt;p&gt;\n</pre>\n\n</div>\n");
  EXPECT_EQ(doc::html_of_doc({}), "\n<div class=\"ormel-doc\">\n\n</div>\n");
}

}  // namespace

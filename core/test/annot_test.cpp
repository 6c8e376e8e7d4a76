/*
 * Builds small annotation values by hand and compares what lookup, editing, merging and id
 * generation give for them, down to the full text of an error. The helpers tie a field to its line
 * number: `field` puts it at columns 0-1 of a line and `where` rebuilds the location prefix for
 * the same line, so an expected message tells which field was blamed. Lookups that read numbers
 * share `parse_int`, and those given two sections share the list `json_ocaml`, whose order
 * matters. The id test needs the first calls of `create_id` in the process, because it expects the
 * count to start at "0".
 */
#include "ormel/annot.h"

#include <gtest/gtest.h>

#include "failure_of.h"

namespace {

using ormel::ast::annot;
using ormel::ast::annot_field;
using ormel::ast::annot_section;
using ormel::ast::loc;
using ormel::ast::position;

// A one-line location in "a.ormel" spanning columns [from, to) of `line`.
loc at(int line, int from, int to = -1) {
  // The line begins at offset 0, so the offsets are the columns themselves. Without `to` the span
  // is one character wide: at(1, 0) covers columns 0-1.
  const position start{"a.ormel", line, 0, from};
  return {start, position{"a.ormel", line, 0, to < 0 ? from + 1 : to}};
}

// An absent value (a bare field name) is different from an empty one, and the tests rely on both.
annot_field field(std::string name, int line, std::optional<std::string> value = std::nullopt) {
  return {std::move(name), at(line, 0), std::move(value)};
}

// Must agree with the location that `field` gives, columns 0-1, or the expected error texts no
// longer match.
std::string where(int line) {
  return "File \"a.ormel\", line " + std::to_string(line) + ", characters 0-1";
}

using ormel_test::failure_of;

// Returning nullopt is how a parser refuses a value, and the lookup then reports an invalid
// annotation. The empty text needs its own check: it holds no wrong character, yet std::stoi would
// throw on it.
std::optional<int> parse_int(const std::string& s) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoi(s);
}

// Sections are tried in this order, so a field in "json" is found before one of the same name in
// "ocaml".
const std::vector<std::string> json_ocaml = {"json", "ocaml"};

// The field exists in the annotation, but with no section to search every lookup behaves as if it
// were absent.
TEST(AnnotLookup, EmptySectionListFindsNothing) {
  const annot a = {{"json", at(1, 0), {field("x", 1, "1")}}};
  const std::vector<std::string> none;
  EXPECT_FALSE(ormel::annot::has_field(none, "x", a));
  EXPECT_FALSE(ormel::annot::get_flag(none, "x", a));
  // The default 7 comes back, not the stored 1.
  EXPECT_EQ(ormel::annot::get_field(parse_int, 7, none, "x", a), 7);
  EXPECT_EQ(ormel::annot::get_opt_field(parse_int, none, "x", a), std::nullopt);
  EXPECT_TRUE(ormel::annot::get_fields(parse_int, none, "x", a).empty());
  EXPECT_EQ(ormel::annot::get_loc(none, "x", a), std::nullopt);
  EXPECT_EQ(failure_of([&] { ormel::annot::get_loc_exn(none, "x", a); }), "Option.value_exn");
}

// A section counts by its name alone, compared with case, so "Doc" does not match "doc". Having
// the section says nothing about having a field in it.
TEST(AnnotLookup, HasSectionCountsSectionsWithoutFields) {
  const annot a = {{"doc", at(1, 0), {}}};
  EXPECT_TRUE(ormel::annot::has_section("doc", a));
  EXPECT_FALSE(ormel::annot::has_section("Doc", a));
  EXPECT_FALSE(ormel::annot::has_field({"doc"}, "text", a));
}

TEST(AnnotLookup, FlagValues) {
  // A flag written without a value means true.
  const struct {
    std::optional<std::string> value;
    bool expected;
  } cases[] = {{std::nullopt, true}, {"true", true}, {"false", false}};
  for (const auto& c : cases) {
    const annot a = {{"ocaml", at(1, 0), {field("f", 2, c.value)}}};
    EXPECT_EQ(ormel::annot::get_flag({"ocaml"}, "f", a), c.expected) << c.value.value_or("-");
  }
  // Only the exact lower-case words are accepted; an empty value is an error too, unlike an absent
  // one.
  for (const std::string bad : {"False", "", "1"}) {
    const annot a = {{"json", at(1, 0), {field("f", 2, bad)}}};
    // The message names json, the section where the flag was found, although two sections were
    // searched.
    EXPECT_EQ(failure_of([&] { ormel::annot::get_flag(json_ocaml, "f", a); }),
              where(2) + ":\nInvalid value \"" + bad + "\" for flag json.f");
  }
}

TEST(AnnotLookup, DuplicatesFailAtFirstOccurrenceListingTheOthers) {
  const annot twice_in_one = {{"json", at(1, 0), {field("x", 2, "1"), field("x", 3, "2")}}};
  const annot across_three = {{"json", at(1, 0), {field("x", 2, "1")}},
                              {"ocaml", at(1, 0), {field("x", 9, "1")}},
                              {"json", at(4, 0), {field("x", 5, "2"), field("x", 6, "3")}}};
  EXPECT_EQ(failure_of([&] { ormel::annot::has_field({"json"}, "x", twice_in_one); }),
            where(2) + ":\nDuplicate annotation json.x (also in:\n  " + where(3) + "\n)");
  EXPECT_EQ(failure_of([&] { ormel::annot::get_field(parse_int, 0, {"json"}, "x", across_three); }),
            where(2) + ":\nDuplicate annotation json.x (also in:\n  " + where(5) + ",\n  " +
                where(6) + "\n)");
  // Every occurrence is what get_fields is for.
  EXPECT_EQ(ormel::annot::get_fields(parse_int, {"json"}, "x", across_three),
            (std::vector<int>{1, 2, 3}));
}

TEST(AnnotLookup, EarlierSectionHidesLaterOne) {
  const annot both = {{"ocaml", at(1, 0), {field("x", 2, "2"), field("x", 3, "3")}},
                      {"json", at(4, 0), {field("x", 5, "1")}}};
  EXPECT_EQ(ormel::annot::get_field(parse_int, 0, json_ocaml, "x", both), 1);
  EXPECT_EQ(ormel::annot::get_loc(json_ocaml, "x", both), at(5, 0));
  const annot later_only = {{"ocaml", at(1, 0), {field("x", 2, "2"), field("x", 3, "3")}}};
  // With no "json" section the search falls through to "ocaml" and returns all its occurrences in
  // order.
  EXPECT_EQ(ormel::annot::get_fields(parse_int, json_ocaml, "x", later_only),
            (std::vector<int>{2, 3}));
  EXPECT_EQ(ormel::annot::get_opt_field(parse_int, json_ocaml, "y", later_only), std::nullopt);
}

TEST(AnnotLookup, ValueErrorsNameTheSectionWhereFound) {
  const annot bare = {{"ocaml", at(1, 0), {field("x", 2)}}};
  // The value holds a double quote, which the error text must show escaped.
  const annot bad = {{"ocaml", at(1, 0), {field("x", 3, "1\"a")}}};
  const std::string missing = where(2) + ":\nMissing value for annotation ocaml.x";
  const std::string invalid = where(3) + ":\nInvalid annotation <ocaml x=\"1\\\"a\">";
  // The default covers only a field that is absent. One that is present without a value is an
  // error, even when a default is given.
  EXPECT_EQ(failure_of([&] { ormel::annot::get_field(parse_int, 5, json_ocaml, "x", bare); }),
            missing);
  EXPECT_EQ(failure_of([&] { ormel::annot::get_opt_field(parse_int, json_ocaml, "x", bare); }),
            missing);
  EXPECT_EQ(failure_of([&] { ormel::annot::get_fields(parse_int, json_ocaml, "x", bare); }),
            missing);
  EXPECT_EQ(failure_of([&] { ormel::annot::get_field(parse_int, 5, json_ocaml, "x", bad); }),
            invalid);
  EXPECT_EQ(failure_of([&] { ormel::annot::get_fields(parse_int, json_ocaml, "x", bad); }),
            invalid);
}

TEST(AnnotEdit, SetFieldAddsSectionInFrontOrReplacesInPlace) {
  // Both the section and, inside it, the field x are repeated, which shows that an edit touches
  // only the first match.
  const annot a = {{"json", at(1, 0), {field("a", 1, "1"), field("x", 2, "old"), field("x", 3)}},
                   {"json", at(4, 0), {field("x", 4, "other")}}};
  const loc l = at(9, 2, 5);
  const annot_section share{"share", l, {{"id", l, "0"}}};
  // A section made for the new field takes the same location as the field.
  EXPECT_EQ(ormel::annot::set_field(l, "share", "id", "0", annot{}), (annot{share}));
  std::vector<annot_section> expected = a.to_vector();
  expected.insert(expected.begin(), share);
  EXPECT_EQ(ormel::annot::set_field(l, "share", "id", "0", a), expected);

  const annot replaced = ormel::annot::set_field(l, "json", "x", "new", a);
  expected = a.to_vector();
  expected[0].fields = {field("a", 1, "1"), {"x", l, "new"}, field("x", 3)};
  EXPECT_EQ(replaced, expected);

  // A field not yet in the section goes in front of the existing ones, and the section keeps its
  // own location.
  const annot added = ormel::annot::set_field(l, "json", "b", std::nullopt, a);
  expected = a.to_vector();
  expected[0].fields = {
      {"b", l, std::nullopt}, field("a", 1, "1"), field("x", 2, "old"), field("x", 3)};
  EXPECT_EQ(added, expected);
}

TEST(AnnotEdit, MergeCollapsesRepeatedSectionsFirstValueWins) {
  const annot a = {{"a", at(1, 0), {field("x", 1, "1")}},
                   {"b", at(2, 0), {field("z", 2, "1"), field("z", 3, "2")}},
                   {"a", at(4, 0), {field("x", 4, "2"), field("y", 5, "3"), field("y", 6, "4")}}};
  const annot expected = {{"a", at(1, 0), {field("x", 1, "1"), field("y", 5, "3")}},
                          {"b", at(2, 0), {field("z", 2, "1"), field("z", 3, "2")}}};
  EXPECT_EQ(ormel::annot::merge(a), expected);

  // A repeated section also loses repeats that were inside its first occurrence.
  const annot self = {{"a", at(1, 0), {field("x", 1, "1"), field("x", 2, "2")}},
                      {"a", at(3, 0), {}}};
  EXPECT_EQ(ormel::annot::merge(self), (annot{{"a", at(1, 0), {field("x", 1, "1")}}}));
}

TEST(AnnotIds, CountFromZeroAndRefuseToOverflow) {
  // These two calls must stay in this order, since the counter keeps its value between calls.
  EXPECT_EQ(ormel::annot::create_id(), "0");
  EXPECT_EQ(ormel::annot::create_id(), "1");

  // One step below the maximum: the next id is the maximum itself, and after it no further id can
  // be given.
  std::int64_t counter = std::numeric_limits<std::int64_t>::max() - 1;
  EXPECT_EQ(ormel::annot::detail::next_id(counter), "9223372036854775807");
  // Failing twice shows that a refused call leaves the counter at its maximum instead of wrapping
  // round.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(failure_of([&] { ormel::annot::detail::next_id(counter); }),
              "Annot.create_id: counter overflow");
  }
}

}  // namespace

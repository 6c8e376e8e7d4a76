/*
 * Tests the registry that maps source names to target names which avoid reserved words, reserved
 * prefixes and targets already given out. A registry starts from init and is changed by translate
 * and create, while translate_only, reverse_translate and all read it back. Results depend on the
 * order of earlier calls, so each test, and each row of the first table, builds its own registry.
 */
#include "ormel/unique_name.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

namespace un = ormel::unique_name;

// Names are translated in the order given, because each target is then taken: with "a" reserved,
// "a", "a_" gives "a_", "a__", but "a_", "a" gives "a_", "a2".
std::vector<std::string> translate_all(un::t& tr, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(un::translate(tr, n));
  return out;
}

TEST(UniqueName, TranslatesAroundReservedNamesPrefixesAndEarlierTargets) {
  const struct {
    std::vector<std::string> reserved, prefixes;
    std::string safe;
    std::vector<std::string> sources, targets;
  } cases[] = {
      {{"class"}, {}, "", {"class"}, {"class_"}},
      {{"class", "class_"}, {}, "", {"class"}, {"class2"}},
      {{}, {"__"}, "x", {"__init"}, {"x__init"}},
      // The suffix goes on the source name before the safe prefix is put in front.
      {{"x__init"}, {"__"}, "x", {"__init"}, {"x__init_"}},
      {{"a"}, {}, "", {"a", "a_"}, {"a_", "a__"}},
      {{"a"}, {}, "", {"a_", "a"}, {"a_", "a2"}},
      {{"a2", "a2_"}, {}, "", {"a2"}, {"a22"}},
      // The prefixed candidate is not tested against the prefixes again.
      {{}, {"xa", "a"}, "x", {"abc"}, {"xabc"}},
      {{}, {"a"}, "", {"abc"}, {"abc"}},
      {{"A"}, {}, "", {"a", "A"}, {"a", "A_"}},
  };
  for (const auto& c : cases) {
    auto tr = un::init(c.reserved, c.prefixes, c.safe);
    EXPECT_EQ(translate_all(tr, c.sources), c.targets) << c.sources[0];
  }
}

TEST(UniqueName, KeepsTranslationsAndLooksThemUpBothWays) {
  auto tr = un::init({"type"}, {}, "");
  EXPECT_EQ(un::translate_only(tr, "type"), std::nullopt);
  EXPECT_TRUE(un::all(tr).empty());  // translate_only registers nothing
  EXPECT_EQ(un::translate(tr, "type"), "type_");
  // Without the remembered pair, "type_" would count as taken and this call would give "type2".
  EXPECT_EQ(un::translate(tr, "type"), "type_");
  EXPECT_EQ(un::translate_only(tr, "type"), "type_");
  EXPECT_EQ(un::reverse_translate(tr, "type_"), "type");
  EXPECT_EQ(un::reverse_translate(tr, "type"), std::nullopt);
}

TEST(UniqueName, AllListsPairsInByteOrder) {
  auto tr = un::init({}, {}, "");
  un::translate(tr, "b");
  // The first byte, 0xC3, sorts after "b" only when bytes compare as unsigned; as a signed char it
  // would be negative and come first.
  un::translate(tr, "\xc3\xa9");
  un::translate(tr, "a");
  un::translate(tr, "ab");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "a"}, {"ab", "ab"}, {"b", "b"}, {"\xc3\xa9", "\xc3\xa9"}};
  EXPECT_EQ(un::all(tr), expected);
}

TEST(UniqueName, CreateReturnsAFreshSourceName) {
  auto tr = un::init({"x_"}, {}, "");
  EXPECT_EQ(un::create(tr, "x"), "x");
  EXPECT_EQ(un::translate_only(tr, "x"), "x");
  // x_ is a free source name even though it is a reserved target: only sources are consulted.
  EXPECT_EQ(un::create(tr, "x"), "x_");
  EXPECT_EQ(un::translate(tr, "x_"), "x__");
  // Both "x" and "x_" are sources by now, so the search moves on to "x2".
  EXPECT_EQ(un::create(tr, "x"), "x2");
  EXPECT_EQ(un::translate(tr, "x2"), "x2");
}

TEST(UniqueName, InitRefusesASafePrefixThatIsNotSafe) {
  const struct {
    std::vector<std::string> prefixes;
    // In the raw strings below, \t is a backslash and a letter, so the message must show the tab
    // escaped.
    std::string safe, message;
  } failures[] = {
      {{"a", "x", "xy"},
       "xyz",
       R"(Unique_name.init: safe_prefix "xyz" is not safe as it conflicts with reserved prefix "x")"},
      {{""},
       "anything",
       R"(Unique_name.init: safe_prefix "anything" is not safe as it conflicts with reserved prefix "")"},
      {{"\t"},
       "\t_",
       R"(Unique_name.init: safe_prefix "\t_" is not safe as it conflicts with reserved prefix "\t")"},
  };
  for (const auto& f : failures) {
    try {
      // A safe prefix is refused when it begins with a reserved one, and the first match in list
      // order is named: "xyz" passes "a" and stops at "x", before "xy".
      un::init({}, f.prefixes, f.safe);
      ADD_FAILURE() << "no failure for " << f.safe;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), f.message);
    }
  }
  // The reverse is allowed: "x" is only the start of "xy".
  EXPECT_NO_THROW(un::init({}, {"xy"}, "x"));
  EXPECT_NO_THROW(un::init({}, {"a"}, ""));
}

}  // namespace

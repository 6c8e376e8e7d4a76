#include "ormel/sort.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ormel::sort::Make;
using ormel::sort::sort_group;

// Groups as text: "rec(a b)" for a cyclic group, "(a)" for another, separated by blanks.
template <typename Item>
std::string show(const std::vector<sort_group<Item>>& groups) {
  std::string out;
  for (const auto& g : groups) {
    out += out.empty() ? "" : " ";
    out += g.is_cycle ? "rec(" : "(";
    for (std::size_t i = 0; i < g.items.size(); ++i) {
      if constexpr (std::is_same_v<Item, int>) {
        out += (i ? " " : "") + std::to_string(g.items[i]);
      } else {
        out += (i ? " " : "") + g.items[i];
      }
    }
    out += ")";
  }
  return out;
}

Make<int, int> int_sorter() {
  return Make<int, int>(
      {[](const int& i) { return i; }, [](const int& i) { return std::to_string(i); }});
}

// Items are written "label:id", or just "id" when the item is its own id.
Make<std::string, std::string> text_sorter() {
  return Make<std::string, std::string>({[](const std::string& item) {
                                           const auto colon = item.find(':');
                                           return colon == std::string::npos
                                                      ? item
                                                      : item.substr(colon + 1);
                                         },
                                         [](const std::string& id) { return id; }});
}

TEST(Sort, GroupsInTheDefinedOrder) {
  const struct {
    std::vector<std::pair<std::string, std::vector<std::string>>> input;
    std::string groups;
  } cases[] = {
      {{}, ""},
      {{{"a", {}}}, "(a)"},
      {{{"a", {"a"}}}, "rec(a)"},
      {{{"a", {"b"}}, {"b", {"a"}}}, "rec(a b)"},
      // references to unknown ids are ignored, repeated references act once
      {{{"x", {"z", "y"}}, {"y", {}}}, "(x) (y)"},
      {{{"x", {"y", "y"}}, {"y", {}}}, "(x) (y)"},
      // only the first item of an id is kept, but the later one's references count
      {{{"P:b", {}}, {"Q:a", {}}, {"R:b", {"a"}}}, "(P:b) (Q:a)"},
      // d is neither ancestor nor descendant of a, and still precedes what it uses
      {{{"a", {"a", "b"}}, {"b", {"c"}}, {"c", {"b"}}, {"d", {"b"}}, {"e", {"e", "d"}}},
       "rec(a) rec(e) (d) rec(b c)"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(text_sorter().sort(c.input)), c.groups);
}

TEST(Sort, NumericIdsOrderNumerically) {
  const struct {
    std::vector<std::pair<int, std::vector<int>>> input;
    std::string groups;
  } cases[] = {
      {{{1, {2}}, {2, {3}}, {3, {1}}}, "rec(1 2 3)"},
      {{{1, {2}}, {2, {3}}, {3, {}}, {5, {6}}, {4, {5}}, {6, {}}}, "(1) (2) (3) (4) (5) (6)"},
      {{{1, {2, 3}},
        {2, {3}},
        {3, {3, 4}},
        {4, {3}},
        {5, {6}},
        {6, {6, 1}},
        {5, {7}},
        {7, {8}},
        {8, {9}},
        {9, {0}},
        {10, {10}},
        {11, {12}},
        {12, {13}},
        {13, {11}}},
       "(5) (7) (8) (9) rec(6) (1) rec(10) rec(11 12 13) (2) rec(3 4)"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(int_sorter().sort(c.input)), c.groups);
}

TEST(Sort, TracesOnlyInDebugMode) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> input = {
      {"a", {"a", "b"}}, {"b", {"c"}}, {"c", {"b"}}, {"d", {"b"}}, {"e", {"e", "d"}}};
  auto sorter = text_sorter();
  testing::internal::CaptureStdout();
  sorter.sort(input);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  sorter.debug = true;
  testing::internal::CaptureStdout();
  sorter.sort(input);
  const std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(trace.substr(0, trace.find("sort_subgraph: d e\n") + 19),
            "sort_subgraph: a b c d e\n"
            "partition: a b c d e\n"
            "find_ancestors: a b c d e\n"
            "find_descendants: a b c d e\n"
            "ancestors: a\n"
            "descendants: a b c\n"
            "cycle: a\n"
            "other: d e\n"
            "sort_subgraph: d e\n");
  // empty parts are sorted too, and traced with nothing after the key
  EXPECT_NE(trace.find("sort_subgraph: \n"), std::string::npos);
}

// Long chains and long cycles must not exhaust the call stack.
TEST(Sort, LongChainsAndCycles) {
  const int n = 100000;
  std::vector<std::pair<int, std::vector<int>>> chain, cycle;
  for (int i = 0; i < n; ++i) {
    chain.push_back({i, {i + 1}});
    cycle.push_back({i, {(i + 1) % n}});
  }
  const auto chain_groups = int_sorter().sort(chain);
  ASSERT_EQ(chain_groups.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(chain_groups.front().items, std::vector<int>{0});
  EXPECT_EQ(chain_groups.back().items, std::vector<int>{n - 1});

  const auto cycle_groups = int_sorter().sort(cycle);
  ASSERT_EQ(cycle_groups.size(), 1u);
  EXPECT_TRUE(cycle_groups[0].is_cycle);
  EXPECT_EQ(cycle_groups[0].items.size(), static_cast<std::size_t>(n));
}

// A chain of two-node cycles whose smallest ids lie at the far end: every partition leaves
// one long part to sort again.
TEST(Sort, ChainOfCyclesWithReversedIds) {
  const int pairs = 300;
  std::vector<std::pair<int, std::vector<int>>> input;
  for (int i = 0; i < pairs; ++i) {
    const int a = 2 * (pairs - i), b = a + 1, next = a - 2;
    input.push_back({a, i + 1 < pairs ? std::vector<int>{b, next} : std::vector<int>{b}});
    input.push_back({b, {a}});
  }
  const auto groups = int_sorter().sort(input);
  ASSERT_EQ(groups.size(), static_cast<std::size_t>(pairs));
  EXPECT_EQ(groups.front().items, (std::vector<int>{2 * pairs, 2 * pairs + 1}));
  EXPECT_EQ(groups.back().items, (std::vector<int>{2, 3}));
}

}  // namespace

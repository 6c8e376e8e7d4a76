#include "ormel/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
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

// Ids held as text are first ordered by a key of their first bytes: the order must still be the
// bytes' order, around the key's length, with zeros and bytes above 127.
TEST(Sort, TextIdsInByteOrder) {
  using namespace std::string_literals;
  const std::vector<std::string> ids = {
      "abcdefgh1", "abcdefgh", "abcdefgh0", "abcdefgi", "abcdefg", "ab\0"s, "ab", "ab\0\0c"s,
      "\xc3", "z", "", "abcdefgh", "\xff\xff\xff\xff\xff\xff\xff\xff", "\xff", "a",
      "\xc3\xa9t\xc3\xa9", "\xc4\x80", "\x01\x80", "\x02\x7f"};
  std::vector<std::string> expected = ids;
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  EXPECT_EQ(ormel::sort::sorted_distinct(ids), expected);
  std::vector<std::string_view> views(ids.begin(), ids.end());
  EXPECT_EQ(ormel::sort::sorted_distinct(views),
            std::vector<std::string_view>(expected.begin(), expected.end()));
}

// References told one by one, repeated and in any order, sort as the same references given
// sorted and once each; ids held as views (which the sorter copies side by side) sort as the
// same ids held as text.
TEST(Sort, ReferencesToldOneByOne) {
  const Make<std::string, std::string_view> view_sorter(
      {[](const std::string& item) -> std::string_view { return item; },
       [](const std::string_view& id) { return std::string(id); }});
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    const int n = 1 + static_cast<int>(random() % 30);
    std::vector<std::pair<std::string, std::vector<std::string>>> input;
    std::vector<std::string> items;
    for (int i = 0; i < n; ++i) {
      std::vector<std::string> refs;
      for (int k = static_cast<int>(random() % 5); k > 0; --k)
        refs.push_back("n" + std::to_string(random() % (n + 3)));
      items.push_back("n" + std::to_string(random() % n));
      input.emplace_back(items.back(), refs);
    }
    const auto refs = [&](const std::string& item, const auto& use) {
      const auto at = static_cast<std::size_t>(&item - items.data());
      for (const auto& ref : input[at].second) use(ref), use(ref);
    };
    const auto itself = [](const std::string& item) { return item; };
    const auto told = text_sorter().sort_distinct_refs(items, refs, itself);
    EXPECT_EQ(show(view_sorter.sort_distinct_refs(items, refs, itself)), show(told));
    for (auto& [item, refs] : input) {
      std::sort(refs.begin(), refs.end());
      refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    }
    EXPECT_EQ(show(told), show(text_sorter().sort(input)));
  }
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

// Long chains and long cycles must not exhaust the call stack, and many small cycles, each
// split off the rest in turn, must not take time quadratic in their number.
TEST(Sort, LongChainsAndCycles) {
  const int n = 100000;
  std::vector<std::pair<int, std::vector<int>>> chain, cycle, self_references, pairs_down;
  for (int i = 0; i < n; ++i) {
    chain.push_back({i, {i + 1}});
    cycle.push_back({i, {(i + 1) % n}});
    self_references.push_back({i, {i, i ^ 1}});
    // Two-node cycles, each using the one below, whose smallest id lies at the bottom.
    pairs_down.push_back({i, i % 2 == 1 || i == 0 ? std::vector<int>{i ^ 1}
                                                  : std::vector<int>{i ^ 1, i - 2}});
  }
  const auto chain_of_pairs = int_sorter().sort(pairs_down);
  ASSERT_EQ(chain_of_pairs.size(), static_cast<std::size_t>(n / 2));
  EXPECT_EQ(chain_of_pairs.front().items, (std::vector<int>{n - 2, n - 1}));
  EXPECT_EQ(chain_of_pairs.back().items, (std::vector<int>{0, 1}));

  const auto pairs = int_sorter().sort(self_references);
  ASSERT_EQ(pairs.size(), static_cast<std::size_t>(n / 2));
  EXPECT_EQ(pairs.back().items, (std::vector<int>{n - 2, n - 1}));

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

namespace {

// The sort as first described, step by step and recursively, over integer ids: the model that
// the sorter must match, groups and trace lines alike.
class reference_sort {
 public:
  using input = std::vector<std::pair<int, std::vector<int>>>;

  explicit reference_sort(const input& pairs) {
    for (const auto& [id, refs] : pairs) nodes_.insert(id);
    for (const auto& [id, refs] : pairs) {
      for (int ref : refs) {
        if (!nodes_.contains(ref)) continue;
        successors_[id].insert(successors_[id].begin(), ref);
        predecessors_[ref].insert(predecessors_[ref].begin(), id);
      }
    }
  }

  std::string groups_and_trace() {
    std::string groups;
    for (const auto& [is_cycle, ids] : sort_subgraph(nodes_)) {
      groups += groups.empty() ? "" : " ";
      groups += is_cycle ? "rec(" : "(";
      for (std::size_t i = 0; i < ids.size(); ++i)
        groups += (i ? " " : "") + std::to_string(ids[i]);
      groups += ")";
    }
    return groups + "\n" + trace_;
  }

 private:
  using set = std::set<int>;
  using groups = std::vector<std::pair<bool, std::vector<int>>>;
  using edges = std::map<int, std::vector<int>>;

  void trace(const char* key, const set& s) {
    trace_ += std::string(key) + ": ";
    for (int n : s) trace_ += (n == *s.begin() ? "" : " ") + std::to_string(n);
    trace_ += "\n";
  }

  static bool meets(const std::vector<int>& nodes, const set& s) {
    return std::any_of(nodes.begin(), nodes.end(), [&](int n) { return s.contains(n); });
  }

  std::vector<int> eliminate(set& current, edges& forward, edges& backward) {
    std::vector<int> removed;
    set pending = current;
    while (!pending.empty()) {
      const int x = *pending.begin();
      pending.erase(pending.begin());
      if (meets(backward[x], current)) continue;
      removed.push_back(x);
      current.erase(x);
      for (int f : forward[x])
        if (current.contains(f)) pending.insert(f);
    }
    return removed;
  }

  void visit(edges& table, int n, const set& p, set& visited, set& result) {
    if (visited.contains(n)) return;
    visited.insert(n);
    for (int m : table[n]) {
      if (!p.contains(m)) continue;
      result.insert(m);
      visit(table, m, p, visited, result);
    }
  }

  static set minus(const set& a, const set& b) {
    set out;
    for (int n : a)
      if (!b.contains(n)) out.insert(n);
    return out;
  }

  groups sort_subgraph(set p) {
    trace("sort_subgraph", p);
    groups out;
    for (int n : eliminate(p, successors_, predecessors_)) out.push_back({false, {n}});
    std::vector<int> leaves = eliminate(p, predecessors_, successors_);
    if (!p.empty()) {
      const groups middle = partition(p);
      out.insert(out.end(), middle.begin(), middle.end());
    }
    for (auto n = leaves.rbegin(); n != leaves.rend(); ++n) out.push_back({false, {*n}});
    return out;
  }

  groups partition(const set& p) {
    const int x = *p.begin();
    trace("partition", p);
    trace("find_ancestors", p);
    set ancestors, descendants, visited;
    visit(predecessors_, x, p, visited, ancestors);
    trace("find_descendants", p);
    visited.clear();
    visit(successors_, x, p, visited, descendants);
    const set ancestors_only = minus(ancestors, descendants);
    const set descendants_only = minus(descendants, ancestors);
    const set cycle = minus(ancestors, ancestors_only);
    const std::pair<bool, std::vector<int>> group =
        cycle.empty() ? std::pair{false, std::vector<int>{x}}
                      : std::pair{true, std::vector<int>(cycle.begin(), cycle.end())};
    const set others =
        minus(minus(minus(p, {group.second.begin(), group.second.end()}), ancestors_only),
              descendants_only);
    trace("ancestors", ancestors);
    trace("descendants", descendants);
    trace("cycle", cycle);
    trace("other", others);
    const groups sorted_others = sort_subgraph(others);
    const groups sorted_descendants = sort_subgraph(descendants_only);
    groups out = sort_subgraph(ancestors_only);
    out.push_back(group);
    out.insert(out.end(), sorted_others.begin(), sorted_others.end());
    out.insert(out.end(), sorted_descendants.begin(), sorted_descendants.end());
    return out;
  }

  set nodes_;
  edges successors_, predecessors_;
  std::string trace_;
};

// Random graphs of up to a dozen ids, with repeated ids, repeated references, self references
// and references to ids of no item: the sorter gives the model's groups and trace.
TEST(Sort, MatchesTheStepByStepModel) {
  std::mt19937 random(20261212);
  for (int round = 0; round < 3000; ++round) {
    const int ids = static_cast<int>(random() % 12) + 1;
    const int pairs = static_cast<int>(random() % (ids + 3));
    const unsigned density = random() % 40 + 5;
    reference_sort::input input;
    for (int i = 0; i < pairs; ++i) {
      std::vector<int> refs;
      for (int r = 0; r < ids + 2; ++r)
        if (random() % 100 < density) refs.push_back(static_cast<int>(random() % (ids + 2)));
      input.push_back({static_cast<int>(random() % ids), refs});
    }
    auto sorter = int_sorter();
    sorter.debug = true;
    testing::internal::CaptureStdout();
    const std::string groups = show(sorter.sort(input));
    const std::string trace = testing::internal::GetCapturedStdout();
    ASSERT_EQ(groups + "\n" + trace, reference_sort(input).groups_and_trace()) << "round " << round;
  }
}

// Without a trace the sorter may stop a walk early, when the other walk proves that the rest
// of the part lies on its side. Chains of small cycles running either way, under shuffled ids,
// with side branches, stray references and cycles apart: the groups are still the model's.
TEST(Sort, ShortenedWalksGiveTheModelsGroups) {
  std::mt19937 random(1212);
  for (int round = 0; round < 2000; ++round) {
    const int links = static_cast<int>(random() % 12) + 1;
    std::vector<std::vector<int>> refs;
    std::vector<int> previous;
    for (int link = 0; link < links; ++link) {
      const int size = static_cast<int>(random() % 3) + 1;
      const int first = static_cast<int>(refs.size());
      for (int i = 0; i < size; ++i) refs.push_back({first + (i + 1) % size});
      if (size == 1 && random() % 2 == 0) refs[first].clear();
      const bool apart = random() % 5 == 0;
      if (!previous.empty() && !apart) {
        const int from = previous[random() % previous.size()];
        const int to = first + static_cast<int>(random() % size);
        if (random() % 2 == 0) {
          refs[from].push_back(to);
        } else {
          refs[to].push_back(from);
        }
      }
      previous.clear();
      for (int i = 0; i < size; ++i) previous.push_back(first + i);
    }
    const int nodes = static_cast<int>(refs.size());
    for (int stray = static_cast<int>(random() % 3); stray > 0; --stray)
      refs[random() % nodes].push_back(static_cast<int>(random() % nodes));
    std::vector<int> id(nodes);
    for (int i = 0; i < nodes; ++i) id[i] = i;
    std::shuffle(id.begin(), id.end(), random);
    reference_sort::input input;
    for (int i = 0; i < nodes; ++i) {
      std::vector<int> ids;
      for (int r : refs[i]) ids.push_back(id[r]);
      input.push_back({id[i], ids});
    }
    const std::string expected = reference_sort(input).groups_and_trace();
    ASSERT_EQ(show(int_sorter().sort(input)), expected.substr(0, expected.find('\n')))
        << "round " << round;
  }
}

// An index grown one id at a time, across several enlargements, with ids entered again: each
// id has the rank it was last entered with, and each replacement returns the rank it replaces.
TEST(RankIndex, GrowsAndReplaces) {
  std::vector<std::string> ids;
  ormel::sort::rank_index<std::string> index(ids);
  const auto enter = [&](const std::string& id) {
    ids.push_back(id);
    return index.enter(ids.size() - 1);
  };
  for (int i = 0; i < 100; ++i) EXPECT_EQ(enter("t" + std::to_string(i)), -1);
  EXPECT_EQ(enter("t7"), 7);
  EXPECT_EQ(enter("t7"), 100);
  EXPECT_EQ(enter("t99"), 99);
  for (int i = 0; i < 100; ++i) {
    const int expected = i == 7 ? 101 : i == 99 ? 102 : i;
    EXPECT_EQ(index.find("t" + std::to_string(i)), expected) << i;
  }
  EXPECT_EQ(index.find("t100"), -1);
  EXPECT_EQ(index.find(""), -1);
}

}  // namespace

/*
 * Pins down the list and option helpers on small inputs, mostly their edge cases: empty lists,
 * missing keys and absent values. Callbacks that record or count their calls also check when a
 * helper calls them, which the returned values alone would not show. Each helper with a failing
 * form is checked for the kind of failure it raises.
 */
#include "ormel/import.h"

#include <gtest/gtest.h>

#include <string>

#include "failure_of.h"

namespace {

namespace list = ormel::import::list;
namespace option = ormel::import::option;
using strings = std::vector<std::string>;

TEST(ImportList, AssocUpdateReplacesOnlyTheFirstBinding) {
  const std::vector<std::pair<std::string, int>> xs = {{"k", 1}, {"j", 5}, {"k", 3}};
  EXPECT_EQ(list::assoc_update("k", 2, xs),
            (std::vector<std::pair<std::string, int>>{{"k", 2}, {"j", 5}, {"k", 3}}));
  // Updating a missing key returns the list unchanged; the binding is not appended.
  EXPECT_EQ(list::assoc_update("z", 2, xs), xs);
  EXPECT_EQ(list::assoc("k", xs), 1);
  EXPECT_EQ(list::assoc("z", xs), std::nullopt);
  EXPECT_EQ(list::assoc_exn("j", xs), 5);
  EXPECT_THROW(list::assoc_exn("z", xs), std::out_of_range);
}

// The separator is itself a list, spliced whole between neighbours, so lists of fewer than two
// elements come back as they were.
TEST(ImportList, InsertSep) {
  const struct {
    strings xs, sep, out;
  } cases[] = {
      {{"a", "b", "c"}, {"x", "y"}, {"a", "x", "y", "b", "x", "y", "c"}},
      {{"a"}, {"x"}, {"a"}},
      {{}, {"x"}, {}},
      {{"a", "b"}, {}, {"a", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(list::insert_sep(c.xs, c.sep), c.out);
}

TEST(ImportList, MapFirstTellsOnlyTheFirstElement) {
  const auto mark = [](bool first, const std::string& x) { return first ? "*" + x : x; };
  EXPECT_EQ(list::map_first(mark, strings{"a", "b", "c"}), (strings{"*a", "b", "c"}));
  // The counter proves that an empty list causes no call at all, not even one with the first flag
  // set.
  int calls = 0;
  list::map_first([&](bool, const std::string&) { return ++calls; }, strings{});
  EXPECT_EQ(calls, 0);
}

// The callback keeps odd numbers only, so 2 and 4 give nothing while 3 and 5 give 30 and 50; seen
// holds the order of the calls.
TEST(ImportList, CallsRunInListOrder) {
  std::vector<int> seen;
  const auto record = [&](int x) {
    seen.push_back(x);
    return x % 2 ? std::optional<int>(x * 10) : std::nullopt;
  };
  const std::vector<int> xs = {2, 3, 4, 5};
  EXPECT_EQ(list::filter_map(record, xs), (std::vector<int>{30, 50}));
  EXPECT_EQ(seen, xs);

  seen.clear();
  EXPECT_EQ(list::find_map(record, xs), 30);
  EXPECT_EQ(seen, (std::vector<int>{2, 3}));  // stops at the first hit
  EXPECT_EQ(list::find_map(record, std::vector<int>{2, 4}), std::nullopt);

  // Each x becomes x copies of itself, so 0 adds nothing and 2 adds two elements.
  EXPECT_EQ(
      list::concat_map([](int x) { return std::vector<int>(x, x); }, std::vector<int>{1, 0, 2}),
      (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(list::mapi([](std::size_t i, const std::string& s) { return s + std::to_string(i); },
                       strings{"a", "b"}),
            (strings{"a0", "b1"}));
  EXPECT_EQ(list::init(3, [](long i) { return i * i; }), (std::vector<long>{0, 1, 4}));
  EXPECT_TRUE(list::init(0, [](long i) { return i; }).empty());
  // A length of zero is valid and gives an empty list, but a negative one throws.
  EXPECT_THROW(list::init(-1, [](long i) { return i; }), std::invalid_argument);
}

TEST(ImportList, Split3) {
  const auto [a, b, c] =
      list::split3(std::vector<std::tuple<int, std::string, char>>{{1, "x", 'p'}, {2, "y", 'q'}});
  EXPECT_EQ(a, (std::vector<int>{1, 2}));
  EXPECT_EQ(b, (strings{"x", "y"}));
  EXPECT_EQ(c, (std::vector<char>{'p', 'q'}));
  // An empty input still yields three lists, all empty.
  const auto [e1, e2, e3] = list::split3(std::vector<std::tuple<int, int, int>>{});
  EXPECT_TRUE(e1.empty() && e2.empty() && e3.empty());
}

TEST(ImportOption, Operations) {
  const std::optional<int> none, some = 4;
  const auto twice = [](int x) { return 2 * x; };
  // Fails on odd numbers, so bind is seen both passing a result on (4 gives 2) and turning a
  // present value into none (3).
  const auto half = [](int x) { return x % 2 ? std::nullopt : std::optional<int>(x / 2); };
  EXPECT_EQ(option::map(twice, some), 8);
  EXPECT_EQ(option::map(twice, none), std::nullopt);
  EXPECT_EQ(option::value(7, none), 7);
  EXPECT_EQ(option::value(7, some), 4);
  EXPECT_TRUE(option::is_some(some));
  EXPECT_EQ(option::bind(some, half), 2);
  EXPECT_EQ(option::bind(std::optional<int>(3), half), std::nullopt);
  EXPECT_EQ(option::value_exn(some), 4);
  EXPECT_EQ(ormel_test::failure_of([&] { option::value_exn(none); }), "Option.value_exn");
}

}  // namespace

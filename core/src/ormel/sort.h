// Topological sort of items that reference each other by id into groups of mutually
// recursive items (strongly connected components), users before what they use.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ormel::sort {

template <typename Item>
struct sort_group {
  bool is_cycle = false;
  std::vector<Item> items;  // in increasing id order
  bool operator==(const sort_group&) const = default;
};

// The steps from each node of a graph, all in one list: those of node v, in the order given,
// stand from start[v] to start[v + 1].
struct adjacency {
  std::vector<std::size_t> start;
  std::vector<int> steps;
  std::size_t size() const { return start.size() - 1; }
  std::span<const int> operator[](std::size_t v) const {
    return {steps.data() + start[v], steps.data() + start[v + 1]};
  }
};

// The sorter works on nodes numbered by the rank of their id, so that ordering nodes by
// number orders them by id.
struct graph {
  adjacency successors;
  adjacency predecessors;
};

// The graph of `nodes` nodes with these (source, target) edges, each node's successors and
// predecessors in the order of the edges.
graph make_graph(std::size_t nodes, const std::vector<std::pair<int, int>>& edges);

// Groups of nodes in their order, all in one list: group g holds the nodes from start[g] to
// start[g + 1], in increasing order.
struct node_groups {
  std::vector<int> nodes;
  std::vector<std::size_t> start{0};
  std::vector<bool> is_cycle;
  std::size_t size() const { return is_cycle.size(); }
  std::span<const int> operator[](std::size_t g) const {
    return {nodes.data() + start[g], nodes.data() + start[g + 1]};
  }
};

// The strongly connected components of a graph of n nodes whose steps from node v are
// steps_of(v) (Tarjan's, with an explicit stack so that a long chain cannot exhaust the call
// stack): the component of each node and the size of each. Components are numbered in the
// order they are finished, each after every component that it reaches.
struct components {
  std::vector<int> of;
  std::vector<int> size;
};

template <typename Steps>
components strongly_connected(std::size_t n, const Steps& steps_of) {
  components c{std::vector<int>(n, -1), {}};
  std::vector<int> index(n, -1), low(n, 0), stack;
  std::vector<std::pair<int, std::size_t>> walk;  // (node, next step to follow)
  int counter = 0;
  for (int root = 0; root < static_cast<int>(n); ++root) {
    if (index[root] >= 0) continue;
    walk.emplace_back(root, 0);
    index[root] = low[root] = counter++;
    stack.push_back(root);
    while (!walk.empty()) {
      auto& [v, next] = walk.back();
      const auto& steps = steps_of(v);
      if (next < std::size(steps)) {
        const int w = static_cast<int>(steps[next++]);
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          walk.emplace_back(w, 0);
        } else if (c.of[w] < 0) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      const int done = v;
      walk.pop_back();
      if (!walk.empty()) low[walk.back().first] = std::min(low[walk.back().first], low[done]);
      if (low[done] != index[done]) continue;
      const int id = static_cast<int>(c.size.size());
      c.size.push_back(0);
      int w;
      do {
        w = stack.back();
        stack.pop_back();
        c.of[w] = id;
        ++c.size[id];
      } while (w != done);
    }
  }
  return c;
}

// The trace writer receives a key and the ranks of a node set; it is called only in debug mode.
using trace_fn = std::function<void(const char* key, const std::vector<int>& nodes)>;

node_groups sort_graph(const graph& g, const trace_fn* trace);

// Writes one trace line "key: id id ...\n" to standard output and flushes it.
void print_nodes(const char* key, const std::vector<std::string>& ids);

// The rank of each of a list of ids, found by open addressing in one array with part of each
// id's hash: a sort looks up every reference once, and a table with a node per id would scatter
// them over memory. The list may grow while indexed: each id appended is entered in its turn.
template <typename Id>
class rank_index {
 public:
  // Every id of the list, which must be distinct.
  explicit rank_index(const std::vector<Id>& ids) : ids_(ids) {
    grow(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) enter(i);
  }

  // Room for `n` ids in all, so that entering them never enlarges the table.
  void reserve(std::size_t n) { grow(n); }

  // The rank of `id`, or -1 when it is not in the list.
  int find(const Id& id) const { return slots_[place(id, std::hash<Id>{}(id))].rank; }

  // Makes `rank` the rank of its id, in place of the one before if any, and returns that one
  // or -1.
  int enter(std::size_t rank) {
    if (2 * (count_ + 1) > slots_.size()) grow(count_ + 1);
    const std::size_t h = std::hash<Id>{}(ids_[rank]);
    slot& s = slots_[place(ids_[rank], h)];
    const int before = s.rank;
    if (before < 0) ++count_;
    s = {static_cast<std::uint32_t>(h), static_cast<int>(rank)};
    return before;
  }

 private:
  struct slot {
    std::uint32_t hash;
    int rank;
  };

  // The slot of `id`, or the free one where it would go.
  std::size_t place(const Id& id, std::size_t h) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = h & mask;; at = (at + 1) & mask) {
      const slot& s = slots_[at];
      if (s.rank < 0 ||
          (s.hash == static_cast<std::uint32_t>(h) && ids_[static_cast<std::size_t>(s.rank)] == id))
        return at;
    }
  }

  // Room for `n` ids at half load at most, the ids entered so far moved over.
  void grow(std::size_t n) {
    std::size_t capacity = std::max<std::size_t>(slots_.size(), 16);
    while (capacity < 2 * n) capacity *= 2;
    if (capacity == slots_.size()) return;
    std::vector<slot> old(capacity, slot{0, -1});
    old.swap(slots_);
    const std::size_t mask = capacity - 1;
    for (const slot& s : old) {
      if (s.rank < 0) continue;
      std::size_t at = s.hash & mask;
      while (slots_[at].rank >= 0) at = (at + 1) & mask;
      slots_[at] = s;
    }
  }

  const std::vector<Id>& ids_;
  std::vector<slot> slots_;
  std::size_t count_ = 0;
};

// What the sorter needs to know of its items: how to get an item's id and how to show an id.
// Ids are ordered by their own operator< and looked up by std::hash.
template <typename Item, typename Id>
struct param {
  std::function<Id(const Item&)> id;
  std::function<std::string(const Id&)> to_string;
};

// The distinct ids in increasing order. Ids held as text are ordered by their first eight
// bytes first, read as one number: most comparisons end there, without reaching the text.
template <typename Id>
std::vector<Id> sorted_distinct(const std::vector<Id>& ids) {
  std::vector<Id> sorted;
  sorted.reserve(ids.size());
  if constexpr (std::is_convertible_v<const Id&, std::string_view>) {
    // Bytes as unsigned values, the first the highest, missing ones as zeros: a smaller key is
    // a smaller id, equal keys leave the ids to compare.
    const auto key = [](std::string_view id) {
      std::uint64_t k = 0;
      for (std::size_t i = 0; i < 8; ++i)
        k = (k << 8) | (i < id.size() ? static_cast<unsigned char>(id[i]) : 0u);
      return k;
    };
    std::vector<std::pair<std::uint64_t, std::size_t>> keyed;
    keyed.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) keyed.emplace_back(key(ids[i]), i);
    std::sort(keyed.begin(), keyed.end(), [&ids](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : ids[a.second] < ids[b.second];
    });
    for (const auto& [k, i] : keyed) sorted.push_back(ids[i]);
  } else {
    sorted = ids;
    std::sort(sorted.begin(), sorted.end());
  }
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

// Makes each of `ids` a view of a copy of its text in `text`, the copies side by side: a sort
// reads every id many times and in no order, which views into the items would spread over
// all of the items' memory.
inline void gather(std::vector<std::string_view>& ids, std::string& text) {
  std::size_t size = 0;
  for (const std::string_view id : ids) size += id.size();
  text.resize(size);
  char* at = text.data();
  for (std::string_view& id : ids) {
    std::copy(id.begin(), id.end(), at);
    id = {at, id.size()};
    at += id.size();
  }
}

template <typename Item, typename Id>
class Make {
 public:
  explicit Make(param<Item, Id> p) : p_(std::move(p)) {}

  // While true, `sort` writes its trace lines to standard output.
  bool debug = false;

  // Groups with every group before the groups whose items it uses. Of several items with
  // one id only the first takes part; references to ids of no item are ignored.
  std::vector<sort_group<Item>> sort(
      const std::vector<std::pair<Item, std::vector<Id>>>& input) const {
    return sort_items(
        input.size(), [&input](std::size_t i) -> const Item& { return input[i].first; },
        [&input](std::size_t i, int source, const rank_index<Id>& rank,
                 std::vector<std::pair<int, int>>& edges) {
          for (const Id& ref : input[i].second) {
            const int target = rank.find(ref);
            if (target >= 0) edges.emplace_back(source, target);
          }
        });
  }

  // The same, with the references of each item told by `refs(item, use)`, which calls
  // `use(id)` for each, in any order and as often as it meets it: they count as if given
  // once each in increasing id order. Each is looked up where it is met, with no list made.
  // The groups hold `project(item)` of each item.
  template <typename Refs, typename Project>
  auto sort_distinct_refs(const std::vector<Item>& items, const Refs& refs,
                          const Project& project) const {
    std::vector<int> targets;
    return sort_items(
        items.size(), [&items](std::size_t i) -> const Item& { return items[i]; },
        [&](std::size_t i, int source, const rank_index<Id>& rank,
            std::vector<std::pair<int, int>>& edges) {
          targets.clear();
          refs(items[i], [&](const Id& ref) {
            const int target = rank.find(ref);
            if (target >= 0) targets.push_back(target);
          });
          // Ranks are in id order.
          std::sort(targets.begin(), targets.end());
          targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
          for (const int target : targets) edges.emplace_back(source, target);
        },
        project);
  }

 private:
  // Sorts the `n` items `item_at(i)`, whose edges `add_edges(i, source, rank, edges)` appends
  // given the rank of its id and the ranks of all ids; the groups hold `project(item)`.
  template <typename ItemAt, typename AddEdges, typename Project = std::identity>
  auto sort_items(std::size_t n, const ItemAt& item_at, const AddEdges& add_edges,
                  const Project& project = {}) const {
    std::vector<Id> ids;
    ids.reserve(n);
    for (std::size_t i = 0; i < n; ++i) ids.push_back(p_.id(item_at(i)));
    std::string text;
    if constexpr (std::is_same_v<Id, std::string_view>) gather(ids, text);
    const std::vector<Id> sorted = sorted_distinct(ids);
    const rank_index<Id> rank(sorted);

    // Each reference is looked up once.
    std::vector<const Item*> value(sorted.size(), nullptr);
    std::vector<std::pair<int, int>> edges;
    for (std::size_t i = 0; i < n; ++i) {
      const int source = rank.find(ids[i]);
      if (value[source] == nullptr) value[source] = &item_at(i);
      add_edges(i, source, rank, edges);
    }
    const graph g = make_graph(sorted.size(), edges);

    const trace_fn trace = [&](const char* key, const std::vector<int>& nodes) {
      std::vector<std::string> texts;
      for (int n : nodes) texts.push_back(p_.to_string(sorted[n]));
      print_nodes(key, texts);
    };
    using Out = std::decay_t<std::invoke_result_t<const Project&, const Item&>>;
    const node_groups groups = sort_graph(g, debug ? &trace : nullptr);
    std::vector<sort_group<Out>> result;
    result.reserve(groups.size());
    for (std::size_t k = 0; k < groups.size(); ++k) {
      sort_group<Out>& out = result.emplace_back(sort_group<Out>{groups.is_cycle[k], {}});
      out.items.reserve(groups[k].size());
      for (int n : groups[k]) out.items.push_back(project(*value[n]));
    }
    return result;
  }

  param<Item, Id> p_;
};

}  // namespace ormel::sort

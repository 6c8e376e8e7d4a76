// Topological sort of items that reference each other by id into groups of mutually
// recursive items (strongly connected components), users before what they use.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ormel::sort {

template <typename Item>
struct sort_group {
  bool is_cycle = false;
  std::vector<Item> items;  // in increasing id order
  bool operator==(const sort_group&) const = default;
};

// The sorter works on nodes numbered by the rank of their id, so that ordering nodes by
// number orders them by id.
struct graph {
  std::vector<std::vector<int>> successors;
  std::vector<std::vector<int>> predecessors;
};

struct node_group {
  bool is_cycle = false;
  std::vector<int> nodes;  // increasing
};

// The trace writer receives a key and the ranks of a node set; it is called only in debug mode.
using trace_fn = std::function<void(const char* key, const std::vector<int>& nodes)>;

std::vector<node_group> sort_graph(const graph& g, const trace_fn* trace);

// Writes one trace line "key: id id ...\n" to standard output and flushes it.
void print_nodes(const char* key, const std::vector<std::string>& ids);

// What the sorter needs to know of its items: how to get an item's id and how to show an id.
// Ids are ordered by their own operator< and looked up by std::hash.
template <typename Item, typename Id>
struct param {
  std::function<Id(const Item&)> id;
  std::function<std::string(const Id&)> to_string;
};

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
    std::vector<Id> ids;
    std::unordered_map<Id, int> rank(input.size());
    for (const auto& [item, refs] : input) ids.push_back(p_.id(item));
    std::vector<Id> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) rank.emplace(sorted[i], static_cast<int>(i));

    std::vector<const Item*> value(sorted.size(), nullptr);
    graph g{std::vector<std::vector<int>>(sorted.size()),
            std::vector<std::vector<int>>(sorted.size())};
    for (std::size_t i = 0; i < input.size(); ++i) {
      const int source = rank.at(ids[i]);
      if (value[source] == nullptr) value[source] = &input[i].first;
      for (const Id& ref : input[i].second) {
        auto target = rank.find(ref);
        if (target == rank.end()) continue;
        g.successors[source].push_back(target->second);
        g.predecessors[target->second].push_back(source);
      }
    }

    const trace_fn trace = [&](const char* key, const std::vector<int>& nodes) {
      std::vector<std::string> texts;
      for (int n : nodes) texts.push_back(p_.to_string(sorted[n]));
      print_nodes(key, texts);
    };
    std::vector<sort_group<Item>> result;
    for (const node_group& group : sort_graph(g, debug ? &trace : nullptr)) {
      sort_group<Item> out{group.is_cycle, {}};
      for (int n : group.nodes) out.items.push_back(*value[n]);
      result.push_back(std::move(out));
    }
    return result;
  }

 private:
  param<Item, Id> p_;
};

}  // namespace ormel::sort

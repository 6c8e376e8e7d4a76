#include "ormel/sort.h"

#include <cstdio>
#include <iostream>
#include <set>
#include <stdexcept>
#include <variant>

namespace ormel::sort {

namespace {

using node_set = std::set<int>;

void require(bool invariant, const char* what) {
  if (!invariant) throw std::logic_error(std::string("Assertion failed in src/sort: ") + what);
}

std::vector<int> elements(const node_set& s) { return {s.begin(), s.end()}; }

node_set minus(const node_set& a, const node_set& b) {
  node_set out;
  for (int n : a)
    if (!b.contains(n)) out.insert(n);
  return out;
}

node_set intersect(const node_set& a, const node_set& b) {
  node_set out;
  for (int n : a)
    if (b.contains(n)) out.insert(n);
  return out;
}

struct elimination {
  std::vector<int> removed;  // in removal order
  node_set rest;
};

// Repeatedly removes the smallest node that no remaining node reaches through `backward`;
// removing a node may free the nodes of its `forward` list, which are looked at again.
elimination eliminate(const node_set& p, const std::vector<std::vector<int>>& forward,
                      const std::vector<std::vector<int>>& backward) {
  elimination e{{}, p};
  node_set pending = p;
  while (!pending.empty()) {
    const int x = *pending.begin();
    pending.erase(pending.begin());
    bool held = false;
    for (int b : backward[x]) held = held || e.rest.contains(b);
    if (held) continue;
    e.removed.push_back(x);
    for (int f : forward[x])
      if (e.rest.contains(f)) pending.insert(f);
    e.rest.erase(x);
    require(!pending.contains(x), "an eliminated node is pending again");
  }
  return e;
}

// The nodes of `within` reachable from `start` in one or more steps. Depth-first with an
// explicit stack, so that a long chain of definitions cannot exhaust the call stack.
node_set reachable(const std::vector<std::vector<int>>& table, int start, const node_set& within,
                   std::vector<bool>& unvisited) {
  for (int n : within) require(unvisited[n], "a node is marked at the start of a walk");
  node_set result;
  std::vector<int> marked;
  std::vector<int> stack{start};
  while (!stack.empty()) {
    const int v = stack.back();
    stack.pop_back();
    if (!unvisited[v]) continue;
    unvisited[v] = false;
    marked.push_back(v);
    for (int n : table[v]) {
      if (!within.contains(n)) continue;
      result.insert(n);
      stack.push_back(n);
    }
  }
  for (int n : marked) unvisited[n] = true;
  return result;
}

// The result of sorting one subgraph: finished groups interleaved with the places where the
// results of its sub-sorts go.
using piece = std::variant<node_group, std::size_t>;
struct segment {
  std::vector<piece> pieces;
};

struct task {
  node_set nodes;
  std::size_t segment;
};

class sorter {
 public:
  sorter(const graph& g, const trace_fn* trace)
      : g_(g), trace_(trace), unvisited_(g.successors.size(), true) {}

  // Sorting a subgraph sorts up to three smaller subgraphs; they are kept on an explicit
  // stack, popped in the order in which a recursive sort would meet them.
  std::vector<node_group> run(node_set all) {
    segments_.emplace_back();
    std::vector<task> stack{{std::move(all), 0}};
    while (!stack.empty()) {
      task t = std::move(stack.back());
      stack.pop_back();
      sort_subgraph(t, stack);
    }
    return flatten();
  }

 private:
  void print(const char* key, const node_set& s) const {
    if (trace_ != nullptr) (*trace_)(key, elements(s));
  }

  std::size_t new_segment() {
    segments_.emplace_back();
    return segments_.size() - 1;
  }

  static node_group single(int n) { return {false, {n}}; }

  void sort_subgraph(const task& t, std::vector<task>& stack) {
    print("sort_subgraph", t.nodes);
    const elimination roots = eliminate(t.nodes, g_.successors, g_.predecessors);
    const elimination leaves = eliminate(roots.rest, g_.predecessors, g_.successors);
    std::vector<piece> pieces;
    for (int n : roots.removed) pieces.emplace_back(single(n));
    if (!leaves.rest.empty()) partition(leaves.rest, pieces, stack);
    for (auto n = leaves.removed.rbegin(); n != leaves.removed.rend(); ++n)
      pieces.emplace_back(single(*n));
    segments_[t.segment].pieces = std::move(pieces);
  }

  void partition(const node_set& p, std::vector<piece>& pieces, std::vector<task>& stack) {
    const int x = *p.begin();
    print("partition", p);
    print("find_ancestors", p);
    const node_set ancestors = reachable(g_.predecessors, x, p, unvisited_);
    print("find_descendants", p);
    const node_set descendants = reachable(g_.successors, x, p, unvisited_);
    const node_set ancestors_only = minus(ancestors, descendants);
    const node_set descendants_only = minus(descendants, ancestors);
    const node_set cycle = intersect(ancestors, descendants);
    require(cycle.empty() ? !ancestors.contains(x) && !descendants.contains(x) : cycle.contains(x),
            "the cycle of a partition does not match its node");
    const node_group group = cycle.empty() ? single(x) : node_group{true, elements(cycle)};
    node_set others = minus(minus(p, ancestors_only), descendants_only);
    for (int n : group.nodes) others.erase(n);
    print("ancestors", ancestors);
    print("descendants", descendants);
    print("cycle", cycle);
    print("other", others);

    const std::size_t before = new_segment(), after = new_segment(), below = new_segment();
    pieces.emplace_back(before);
    pieces.emplace_back(group);
    pieces.emplace_back(after);
    pieces.emplace_back(below);
    stack.push_back({ancestors_only, before});
    stack.push_back({descendants_only, below});
    stack.push_back({std::move(others), after});
  }

  std::vector<node_group> flatten() const {
    std::vector<node_group> out;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};
    while (!stack.empty()) {
      auto& [seg, next] = stack.back();
      if (next == segments_[seg].pieces.size()) {
        stack.pop_back();
        continue;
      }
      const piece& p = segments_[seg].pieces[next++];
      if (const auto* child = std::get_if<std::size_t>(&p)) {
        stack.emplace_back(*child, 0);
      } else {
        out.push_back(std::get<node_group>(p));
      }
    }
    return out;
  }

  const graph& g_;
  const trace_fn* trace_;
  std::vector<bool> unvisited_;
  std::vector<segment> segments_;
};

}  // namespace

std::vector<node_group> sort_graph(const graph& g, const trace_fn* trace) {
  node_set all;
  for (std::size_t n = 0; n < g.successors.size(); ++n) all.insert(static_cast<int>(n));
  return sorter(g, trace).run(std::move(all));
}

void print_nodes(const char* key, const std::vector<std::string>& ids) {
  std::string line = std::string(key) + ": ";
  for (std::size_t i = 0; i < ids.size(); ++i) line += (i == 0 ? "" : " ") + ids[i];
  std::cout << line << "\n" << std::flush;
}

}  // namespace ormel::sort

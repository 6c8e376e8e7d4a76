#include "ormel/sort.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <stdexcept>
#include <variant>

namespace ormel::sort {

namespace {

using table = adjacency;

void require(bool invariant, const char* what) {
  if (!invariant) throw std::logic_error(std::string("Assertion failed in src/sort: ") + what);
}

// The result of sorting one subgraph: finished groups (a node on no cycle, or the nodes of a
// cycle, increasing) interleaved with the segments where the results of its sub-sorts go. A
// node alone takes no list of its own: most groups are one node.
using piece = std::variant<int, std::vector<int>, std::size_t>;
struct segment {
  std::vector<piece> pieces;
};

// Nodes by increasing number, the smallest first out. A node that leaves its part stays in the
// lists of the part until met, and is told apart then by the part it now belongs to: nodes
// never come back to a part, so that nothing else need be found and taken out.
using node_heap = std::vector<int>;

// A subgraph still to sort. Its members know how many references they make to members and
// receive from members, and the members that make or receive none are kept apart, so that
// eliminating roots and leaves looks only at nodes that can go.
struct part {
  std::vector<int> members;  // increasing, with the nodes that left until it is compacted
  std::size_t size = 0;      // the members that have not left
  std::size_t start = 0;     // no member stands before this place in `members`
  node_heap unreferenced;    // no member references them: the roots
  node_heap referencing;     // they reference no member: the leaves
  std::size_t segment = 0;
  // Components that no other component of the part references, and that reference none.
  std::size_t sources = 0, sinks = 0;
};

constexpr int finished = -1;

// A walk from one node along one table over the members of a part, one node at a time, so
// that two walks can go on in turn and the shorter one tells when the longer one may stop.
// Depth-first with an explicit stack, so that a long chain cannot exhaust the call stack.
// Its lists are lent by the sorter, which reuses them from one partition to the next.
struct walk_lists {
  std::vector<int> stack, nodes;
};

class walk {
 public:
  walk(const table& t, int start, int p, const std::vector<int>& part_of,
       std::vector<unsigned>& mark, unsigned number, walk_lists& lists)
      : t_(t),
        p_(p),
        part_of_(part_of),
        mark_(mark),
        number_(number),
        stack_(lists.stack),
        nodes_(lists.nodes) {
    stack_.assign(1, start);
    nodes_.clear();
  }

  bool done() const { return stack_.empty(); }
  bool reached(int n) const { return mark_[n] == number_; }
  // The nodes reached in one or more steps, in the order reached.
  const std::vector<int>& nodes() const { return nodes_; }

  void step() {
    const int v = stack_.back();
    stack_.pop_back();
    for (int n : t_[v]) {
      if (part_of_[n] != p_ || mark_[n] == number_) continue;
      mark_[n] = number_;
      nodes_.push_back(n);
      stack_.push_back(n);
    }
  }

  void finish() {
    while (!done()) step();
  }

 private:
  const table& t_;
  int p_;
  const std::vector<int>& part_of_;
  std::vector<unsigned>& mark_;
  unsigned number_;
  std::vector<int>& stack_;
  std::vector<int>& nodes_;
};

// Every subgraph is sorted once; the parts that a partition leaves are sorted later, popped
// from an explicit stack in the order in which a recursive sort would meet them. A part's
// counts are kept up to date as nodes leave it, and the largest part of a partition is what
// remains of its parent, so a partition that splits off little costs little.
class sorter {
 public:
  sorter(const graph& g, const trace_fn* trace)
      : succ_(g.successors),
        pred_(g.predecessors),
        trace_(trace),
        part_of_(succ_.size(), 0),
        inside_(succ_.size(), 0),
        outside_(succ_.size(), 0),
        ancestor_mark_(succ_.size(), 0),
        descendant_mark_(succ_.size(), 0),
        components_(strongly_connected(
            succ_.size(), [this](int v) { return succ_[static_cast<std::size_t>(v)]; })),
        present_(components_.size),
        into_(components_.size.size(), 0),
        out_of_(components_.size.size(), 0),
        counted_(components_.size.size(), -1) {}

  node_groups run() {
    std::vector<int> all(succ_.size());
    for (std::size_t n = 0; n < all.size(); ++n) all[n] = static_cast<int>(n);
    segments_.emplace_back();
    std::vector<int> stack{new_part(std::move(all), 0)};
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      sort_subgraph(p, stack);
    }
    return flatten();
  }

 private:
  void print(const char* key, std::vector<int> nodes) const {
    if (trace_ == nullptr) return;
    std::sort(nodes.begin(), nodes.end());
    (*trace_)(key, nodes);
  }

  void print_members(const char* key, int p) const {
    if (trace_ != nullptr) (*trace_)(key, members(p));
  }

  // The members of part `p` that have not left, in increasing order.
  std::vector<int> members(int p) const {
    std::vector<int> out;
    out.reserve(parts_[p].size);
    for (int v : parts_[p].members)
      if (part_of_[v] == p) out.push_back(v);
    return out;
  }

  // The smallest member of part `p`, which has one.
  int first_member(int p) {
    part& pt = parts_[p];
    while (part_of_[pt.members[pt.start]] != p) ++pt.start;
    return pt.members[pt.start];
  }

  static void push(node_heap& h, int v) {
    h.push_back(v);
    std::push_heap(h.begin(), h.end(), std::greater<>());
  }

  // The smallest node of `h` still in part `p`, or -1 when none is; the nodes before it go.
  int first(node_heap& h, int p) const {
    while (!h.empty() && part_of_[h.front()] != p) {
      std::pop_heap(h.begin(), h.end(), std::greater<>());
      h.pop_back();
    }
    return h.empty() ? -1 : h.front();
  }

  std::size_t new_segment() {
    segments_.emplace_back();
    return segments_.size() - 1;
  }

  int component(int n) const { return components_.of[n]; }
  bool whole(int c) const { return present_[c] == components_.size[c]; }

  // Counts, for each member, its references from and to the other members, and for each
  // component, its references from and to the other components of the part. A part always
  // holds whole components: roots and leaves are components of one node, and a partition
  // splits along reachability, which a component shares.
  int new_part(std::vector<int> members, std::size_t seg) {
    const int p = static_cast<int>(parts_.size());
    std::sort(members.begin(), members.end());
    for (int v : members) {
      part_of_[v] = p;
      present_[component(v)] = components_.size[component(v)];
      into_[component(v)] = out_of_[component(v)] = 0;
    }
    part fresh{std::move(members), 0, 0, {}, {}, seg};
    fresh.size = fresh.members.size();
    for (int v : fresh.members) {
      inside_[v] = count_in(pred_[v], p);
      outside_[v] = count_in(succ_[v], p);
      if (inside_[v] == 0) push(fresh.unreferenced, v);
      if (outside_[v] == 0) push(fresh.referencing, v);
      for (int w : succ_[v]) {
        if (part_of_[w] != p || component(w) == component(v)) continue;
        ++out_of_[component(v)];
        ++into_[component(w)];
      }
    }
    for (int v : fresh.members) {
      const int c = component(v);
      if (counted_[c] == p) continue;
      counted_[c] = p;
      fresh.sources += into_[c] == 0 ? 1 : 0;
      fresh.sinks += out_of_[c] == 0 ? 1 : 0;
    }
    parts_.push_back(std::move(fresh));
    return p;
  }

  int count_in(std::span<const int> nodes, int p) const {
    int count = 0;
    for (int n : nodes) count += part_of_[n] == p ? 1 : 0;
    return count;
  }

  // Takes `v` out of part `p`, whose other members then count one reference less to or from it.
  // The first node of a component to leave takes the whole component out of the counts.
  void leave(int p, int v, int destination) {
    part& pt = parts_[p];
    part_of_[v] = destination;
    // Once most of the list has left, it is compacted: each node is then passed over a
    // bounded number of times.
    if (--pt.size < pt.members.size() / 2) {
      pt.members = members(p);
      pt.start = 0;
    }
    const int c = component(v);
    if (whole(c)) {
      pt.sources -= into_[c] == 0 ? 1 : 0;
      pt.sinks -= out_of_[c] == 0 ? 1 : 0;
    }
    --present_[c];
    for (int w : succ_[v]) {
      if (part_of_[w] != p) continue;
      if (--inside_[w] == 0) push(pt.unreferenced, w);
      const int d = component(w);
      if (d != c && whole(d) && --into_[d] == 0) ++pt.sources;
    }
    for (int u : pred_[v]) {
      if (part_of_[u] != p) continue;
      if (--outside_[u] == 0) push(pt.referencing, u);
      const int d = component(u);
      if (d != c && whole(d) && --out_of_[d] == 0) ++pt.sinks;
    }
  }

  // Removes, smallest first, the nodes of `ready` (roots or leaves of part `p`) until none is
  // left; removing one may make others ready.
  std::vector<int> eliminate(int p, node_heap part::*ready) {
    std::vector<int> removed;
    for (int x; (x = first(parts_[p].*ready, p)) >= 0;) {
      leave(p, x, finished);
      removed.push_back(x);
    }
    return removed;
  }

  void sort_subgraph(int p, std::vector<int>& stack) {
    print_members("sort_subgraph", p);
    const std::vector<int> roots = eliminate(p, &part::unreferenced);
    const std::vector<int> leaves = eliminate(p, &part::referencing);
    std::vector<piece> pieces;
    for (int n : roots) pieces.emplace_back(n);
    const std::size_t middle = pieces.size();
    for (auto n = leaves.rbegin(); n != leaves.rend(); ++n) pieces.emplace_back(*n);
    const std::size_t seg = parts_[p].segment;
    if (parts_[p].size > 0) {
      std::vector<piece> split = partition(p, stack);
      pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(middle), split.begin(),
                    split.end());
    }
    segments_[seg].pieces = std::move(pieces);
  }

  // Whether a finished walk from x in part p, along `near` (its nodes: the ancestors or the
  // descendants of x), proves that every member lies on one side of x or the other, so that
  // the unfinished walk along `far` need not go on. Were some member on neither side, the
  // members on neither side would hold a component that either no other component follows
  // along `far` (counted in `ends`), or that is met along `far` from a node of the finished
  // walk outside x's component, yet reached by neither walk.
  bool one_sided(int p, int x, const walk& near, const table& far, std::size_t ends,
                 const std::vector<int>& outward, const walk& other) {
    std::size_t ends_near = 0;
    const auto count_end = [&](int n) {
      const int c = component(n);
      if (counted_[c] == -2 - p) return;
      counted_[c] = -2 - p;
      ends_near += outward[c] == 0 ? 1 : 0;
    };
    count_end(x);
    for (int n : near.nodes()) count_end(n);
    for (int n : near.nodes()) counted_[component(n)] = p;
    counted_[component(x)] = p;
    if (ends_near != ends) return false;
    for (int n : near.nodes()) {
      if (component(n) == component(x)) continue;
      for (int m : far[n]) {
        if (part_of_[m] != p || m == x || component(m) == component(x)) continue;
        if (!near.reached(m) && !other.reached(m)) return false;
      }
    }
    return true;
  }

  std::vector<piece> partition(int p, std::vector<int>& stack) {
    const int x = first_member(p);
    print_members("partition", p);
    print_members("find_ancestors", p);
    walk up(pred_, x, p, part_of_, ancestor_mark_, ++walks_, up_lists_);
    print_members("find_descendants", p);
    walk down(succ_, x, p, part_of_, descendant_mark_, ++walks_, down_lists_);
    // In turn, one node each, until one walk ends; the other goes on unless the ended one
    // shows that no member lies outside both.
    while (!up.done() && !down.done()) {
      up.step();
      down.step();
    }
    if (trace_ != nullptr ||
        (up.done() && !one_sided(p, x, up, succ_, parts_[p].sources, into_, down)) ||
        (!up.done() && !one_sided(p, x, down, pred_, parts_[p].sinks, out_of_, up))) {
      up.finish();
      down.finish();
    }
    const bool in_cycle = components_.size[component(x)] > 1 || up.reached(x);
    const auto is_ancestor = [&](int n) {
      return up.reached(n) || (in_cycle && component(n) == component(x));
    };
    const auto is_descendant = [&](int n) {
      return down.reached(n) || (in_cycle && component(n) == component(x));
    };

    // The three parts, in the order in which their results come: ancestors only, others,
    // descendants only (the group of x goes between the first two). A walk left unfinished
    // leaves its side to be what remains of the part.
    std::array<std::vector<int>, 3> parts;
    std::vector<int>& ancestors_only = parts[0];
    std::vector<int>& others = parts[1];
    std::vector<int>& descendants_only = parts[2];
    std::vector<int> cycle;
    for (int n : up.nodes()) (is_descendant(n) ? cycle : ancestors_only).push_back(n);
    for (int n : down.nodes()) {
      if (!is_ancestor(n)) descendants_only.push_back(n);
      if (!up.done() && is_ancestor(n) && !up.reached(n)) cycle.push_back(n);
    }
    std::sort(cycle.begin(), cycle.end());
    cycle.erase(std::unique(cycle.begin(), cycle.end()), cycle.end());
    require(cycle.empty() ? !in_cycle : std::binary_search(cycle.begin(), cycle.end(), x),
            "the cycle of a partition does not match its node");
    // x's group: x alone, or its cycle.
    const std::size_t group_size = cycle.empty() ? 1 : cycle.size();

    // The largest part stays in `p`; only the others are counted afresh. The others are the
    // largest part unless told apart by the walks, which then were as long as the part.
    std::size_t keeper = 1;
    if (!up.done()) {
      keeper = 0;
    } else if (!down.done()) {
      keeper = 2;
    } else {
      const std::size_t others_size =
          parts_[p].size - ancestors_only.size() - descendants_only.size() - group_size;
      if (ancestors_only.size() > std::max(others_size, descendants_only.size())) keeper = 0;
      if (descendants_only.size() > std::max(others_size, ancestors_only.size())) keeper = 2;
    }
    if (up.done() && down.done() && (keeper != 1 || trace_ != nullptr)) {
      for (int n : parts_[p].members)
        if (part_of_[n] == p && !is_ancestor(n) && !is_descendant(n) && n != x) others.push_back(n);
    }
    if (trace_ != nullptr) {
      print("ancestors", up.nodes());
      print("descendants", down.nodes());
      print("cycle", cycle);
      print("other", others);
    }

    if (cycle.empty()) leave(p, x, finished);
    for (int n : cycle) leave(p, n, finished);
    for (std::size_t i = 0; i < parts.size(); ++i)
      if (i != keeper)
        for (int n : parts[i]) leave(p, n, finished);
    const std::array<std::size_t, 3> segments{new_segment(), new_segment(), new_segment()};
    std::array<int, 3> ids{};
    for (std::size_t i = 0; i < parts.size(); ++i)
      ids[i] = i == keeper ? p : new_part(std::move(parts[i]), segments[i]);
    parts_[p].segment = segments[keeper];
    // Popped in the order others, descendants only, ancestors only.
    stack.push_back(ids[0]);
    stack.push_back(ids[2]);
    stack.push_back(ids[1]);
    std::vector<piece> pieces;
    pieces.reserve(4);
    pieces.emplace_back(segments[0]);
    if (cycle.empty()) {
      pieces.emplace_back(x);
    } else {
      pieces.emplace_back(std::move(cycle));
    }
    pieces.emplace_back(segments[1]);
    pieces.emplace_back(segments[2]);
    return pieces;
  }

  // The groups in the order of their segments: the sort is over.
  node_groups flatten() {
    node_groups out;
    out.nodes.reserve(succ_.size());
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};
    while (!stack.empty()) {
      auto& [seg, next] = stack.back();
      if (next == segments_[seg].pieces.size()) {
        stack.pop_back();
        continue;
      }
      piece& p = segments_[seg].pieces[next++];
      if (const auto* child = std::get_if<std::size_t>(&p)) {
        stack.emplace_back(*child, 0);
        continue;
      }
      if (const auto* single = std::get_if<int>(&p)) {
        out.nodes.push_back(*single);
        out.is_cycle.push_back(false);
      } else {
        const auto& cycle = std::get<std::vector<int>>(p);
        out.nodes.insert(out.nodes.end(), cycle.begin(), cycle.end());
        out.is_cycle.push_back(true);
      }
      out.start.push_back(out.nodes.size());
    }
    return out;
  }

  const table& succ_;
  const table& pred_;
  const trace_fn* trace_;
  std::vector<int> part_of_;  // the part that holds each node, or `finished`
  std::vector<int> inside_;   // references to each node from members of its part
  std::vector<int> outside_;  // references from each node to members of its part
  std::vector<unsigned> ancestor_mark_, descendant_mark_;
  unsigned walks_ = 0;
  walk_lists up_lists_, down_lists_;
  const components components_;
  std::vector<int> present_;  // nodes of each component still in its part
  std::vector<int> into_;     // references to each component from others of its part
  std::vector<int> out_of_;   // references from each component to others of its part
  std::vector<int> counted_;  // the part, or the partition, that last counted each component
  std::vector<part> parts_;
  std::vector<segment> segments_;
};

}  // namespace

graph make_graph(std::size_t nodes, const std::vector<std::pair<int, int>>& edges) {
  // Counted first, then each edge put at the next free place of its node's steps.
  const auto lay_out = [&](auto from, auto to) {
    adjacency a{std::vector<std::size_t>(nodes + 1, 0), std::vector<int>(edges.size())};
    for (const auto& e : edges) ++a.start[static_cast<std::size_t>(from(e)) + 1];
    for (std::size_t v = 0; v < nodes; ++v) a.start[v + 1] += a.start[v];
    std::vector<std::size_t> next(a.start.begin(), a.start.end() - 1);
    for (const auto& e : edges) a.steps[next[static_cast<std::size_t>(from(e))]++] = to(e);
    return a;
  };
  const auto source = [](const std::pair<int, int>& e) { return e.first; };
  const auto target = [](const std::pair<int, int>& e) { return e.second; };
  return {lay_out(source, target), lay_out(target, source)};
}

node_groups sort_graph(const graph& g, const trace_fn* trace) {
  return sorter(g, trace).run();
}

void print_nodes(const char* key, const std::vector<std::string>& ids) {
  std::string line = std::string(key) + ": ";
  for (std::size_t i = 0; i < ids.size(); ++i) line += (i == 0 ? "" : " ") + ids[i];
  std::cout << line << "\n" << std::flush;
}

}  // namespace ormel::sort

#include "ormel/expand_limits.h"

#include <fmt/format.h>

#include <string_view>
#include <vector>

#include "ormel/sort.h"

namespace ormel::expand {

namespace {

using namespace ormel::ast;

// Calls f on every type expression under `root`, the root included, without recursion.
template <typename F>
void each_node(const type_expr& root, F f) {
  std::vector<const type_expr*> pending{&root};
  while (!pending.empty()) {
    const type_expr* e = pending.back();
    pending.pop_back();
    f(*e);
    for_each_child(*e, [&pending](const type_expr& child) { pending.push_back(&child); });
  }
}

// An application that passes a parameter of one definition (node `from`) to a parameter of
// another or the same (node `to`); it `grows` when the parameter sits inside a larger argument.
struct edge {
  int from, to;
  bool grows;
  growing_application at;
};

}  // namespace

std::unordered_map<std::string, growing_application> growing_definitions(const module_body& body) {
  // One node per parameter of every definition, numbered in source order; of a name defined
  // twice, the first definition counts. Each name's definition and first node by its rank.
  std::vector<std::string_view> names;
  std::vector<std::pair<const type_def*, int>> first_node;
  names.reserve(body.size());
  first_node.reserve(body.size());
  sort::rank_index<std::string_view> rank(names);
  // The ranks of the counted definitions that have parameters, the only ones walked below:
  // the body is not read a second time.
  std::vector<std::size_t> walked;
  int nodes = 0;
  for (const module_item& item : body) {
    if (rank.find(item.def.name) >= 0) continue;
    names.emplace_back(item.def.name);
    rank.enter(names.size() - 1);
    if (!item.def.param.empty()) walked.push_back(first_node.size());
    first_node.emplace_back(&item.def, nodes);
    nodes += static_cast<int>(item.def.param.size());
  }
  std::vector<edge> edges;
  for (const std::size_t at_rank : walked) {
    // Plain names rather than a structured binding, which lambdas cannot capture in C++20.
    const type_def* def = first_node[at_rank].first;
    const int from_node = first_node[at_rank].second;
    each_node(*def->expr, [&](const type_expr& e) {
      const auto* n = std::get_if<Name>(&e);
      if (n == nullptr) return;
      const int target = rank.find(n->inst.name.view());
      if (target < 0) return;
      for (std::size_t j = 0; j < n->inst.args.size(); ++j) {
        const type_expr& arg = *n->inst.args[j];
        each_node(arg, [&](const type_expr& inner) {
          const auto* v = std::get_if<Tvar>(&inner);
          if (v == nullptr) return;
          for (std::size_t i = 0; i < def->param.size(); ++i) {
            if (def->param[i] != v->name) continue;
            edges.push_back(
                {from_node + static_cast<int>(i),
                 first_node[static_cast<std::size_t>(target)].second + static_cast<int>(j),
                 &inner != &arg, growing_application{def->name, n->inst.name.str(), n->loc}});
          }
        });
      }
    });
  }
  std::vector<std::pair<int, int>> steps;
  steps.reserve(edges.size());
  for (const auto& [from, to, grows, at] : edges) steps.emplace_back(from, to);
  std::vector<int> component(static_cast<std::size_t>(nodes), -1);
  const auto groups =
      sort::sort_graph(sort::make_graph(static_cast<std::size_t>(nodes), steps), nullptr);
  for (std::size_t c = 0; c < groups.size(); ++c)
    for (int n : groups[c]) component[static_cast<std::size_t>(n)] = static_cast<int>(c);

  // Node to its definition, for marking every definition of a growing cycle.
  std::vector<const std::string*> owner(static_cast<std::size_t>(nodes));
  for (const auto& [def, node] : first_node)
    for (std::size_t i = 0; i < def->param.size(); ++i)
      owner[static_cast<std::size_t>(node) + i] = &def->name;

  std::unordered_map<std::string, growing_application> growing;
  for (const auto& [from, to, grows, at] : edges) {
    const int c = component[static_cast<std::size_t>(from)];
    if (!grows || c != component[static_cast<std::size_t>(to)]) continue;
    for (int n : groups[static_cast<std::size_t>(c)])
      growing.emplace(*owner[static_cast<std::size_t>(n)], at);
  }
  return growing;
}

void refuse_growing(const growing_application& at) {
  error_at(at.loc,
           at.applied == at.def
               ? fmt::format("Cannot expand type {}: this application passes one of its "
                             "parameters on inside a larger argument, so every expansion "
                             "makes a larger one and the expansion never ends",
                             at.def)
               : fmt::format("Cannot expand type {}: this application of {} passes one of its "
                             "parameters on inside a larger argument, and {} leads back to {}, "
                             "so every expansion makes a larger one and the expansion never ends",
                             at.def, at.applied, at.applied, at.def));
}

void refuse_work(const loc& l, const std::string& what, std::size_t limit) {
  error_at(l, fmt::format("Cannot expand {}: its expansion makes more than {} type expressions "
                          "({} for each type expression of the schema, and {} more)",
                          what, limit, work_per_node, work_floor));
}

std::size_t tree_size(const type_expr& root) {
  std::size_t nodes = 0;
  each_node(root, [&](const type_expr&) { ++nodes; });
  return nodes;
}

}  // namespace ormel::expand

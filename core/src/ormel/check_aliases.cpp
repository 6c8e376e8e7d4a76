#include <algorithm>
#include <string_view>
#include <vector>

#include "ormel/check.h"
#include "ormel/expand_limits.h"
#include "ormel/sort.h"
#include "ormel/type_map.h"

namespace ormel::check {

void refuse_alias_cycles(const ast::module_body& body) {
  std::vector<std::string_view> names;
  names.reserve(body.size());
  for (const ast::module_item& item : body) names.push_back(item.def.name);
  const sort::rank_index<std::string_view> rank(names);
  // The name that a definition's tree is, when it names another definition; list, option and
  // the other built-in constructors are not aliases but types of their own.
  const auto alias = [&](std::size_t d) -> const ast::Name* {
    const auto* n = std::get_if<ast::Name>(body[d].def.expr.get());
    if (n == nullptr || (n->inst.args.size() == 1 && type_map::is_builtin(n->inst.name)))
      return nullptr;
    return n;
  };
  enum class state { unseen, on_path, done };
  std::vector<state> states(body.size(), state::unseen);
  std::vector<std::size_t> path;
  for (std::size_t first = 0; first < body.size(); ++first) {
    path.clear();
    for (std::size_t d = first; states[d] == state::unseen;) {
      states[d] = state::on_path;
      path.push_back(d);
      const ast::Name* n = alias(d);
      const int next = n == nullptr ? -1 : rank.find(n->inst.name.view());
      if (next < 0) break;
      d = static_cast<std::size_t>(next);
      if (states[d] != state::on_path) continue;
      // A cycle that applies a type to ever larger arguments is refused for that cause.
      const auto growing = expand::growing_definitions(body);
      for (auto at = std::find(path.begin(), path.end(), d); at != path.end(); ++at)
        if (const auto g = growing.find(body[*at].def.name); g != growing.end())
          expand::refuse_growing(g->second);
      ast::error_at(n->loc, "Cyclic type definition");
    }
    for (const std::size_t d : path) states[d] = state::done;
  }
}

}  // namespace ormel::check

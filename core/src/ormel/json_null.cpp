#include "ormel/json_null.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "ormel/predef.h"

namespace ormel::json_null {

namespace {

using namespace ormel::ast;

constexpr std::string_view can_be_null_text =
    "can be null in JSON (unit, abstract, nullable, or a name for one): null would stand both "
    "for the absent value and for the element's own null, which JSON cannot tell apart";

std::size_t index_of(const type_param& params, std::string_view var) {
  return static_cast<std::size_t>(
      std::distance(params.begin(), std::find(params.begin(), params.end(), var)));
}

bool is_predefined(std::string_view name) {
  return std::ranges::any_of(predef::predefined_types,
                             [&](const predef::predefined_type& p) { return p.name == name; });
}

bool is_abstract(const type_def& def) {
  const auto* name = std::get_if<Name>(def.expr.get());
  return name && name->inst.name == "abstract";
}

}  // namespace

// Where looking at one node leads: on to another node (`at`, looked at as `m` says), into a
// definition `d` of the group being added whose summary is not made yet, or to the end: what
// the type is, and for a variable what of its argument decides (`m`).
struct nulls::step {
  enum { go_on, enter, done } action = done;
  const type_expr* at = nullptr;
  mode m = value;
  std::size_t d = 0;
  resolved result;

  static step on(const type_expr* at, mode m) { return {go_on, at, m, 0, {}}; }
  static step into(std::size_t d, mode m) { return {enter, nullptr, m, d, {}}; }
  static step ends(resolved::what kind) { return {done, nullptr, value, 0, {kind, {}}}; }
  static step ends_at(const Tvar& var, mode m) {
    return {done, nullptr, m, 0, {resolved::variable, var.name}};
  }
};

nulls::nulls(std::function<bool(const type_def&)> is_outside)
    : is_outside_(std::move(is_outside)) {}

nulls::step nulls::next(const type_expr* at, mode m) const {
  while (const auto* wrap = std::get_if<Wrap>(at)) at = wrap->type.get();
  if (m == element) {
    if (const auto* option = std::get_if<Option>(at)) return step::on(option->type.get(), value);
    if (const auto* nullable = std::get_if<Nullable>(at))
      return step::on(nullable->type.get(), value);
  } else if (std::holds_alternative<Nullable>(*at)) {
    return step::ends(resolved::can_be_null);
  }
  if (const auto* var = std::get_if<Tvar>(at)) return step::ends_at(*var, m);
  const auto* name = std::get_if<Name>(at);
  if (!name) return step::ends(resolved::never_null);
  const auto found = by_name_.find(name->inst.name.view());
  if (found == by_name_.end()) {
    if (!is_predefined(name->inst.name.view()))
      throw std::logic_error(fmt::format("json_null::nulls: type {} is used before it is added",
                                         name->inst.name.view()));
    const bool null_or_any = name->inst.name == "unit" || name->inst.name == "abstract";
    return step::ends(m == value && null_or_any ? resolved::can_be_null : resolved::never_null);
  }
  const summary& s = summaries_[found->second][m];
  switch (s.state) {
    case summary::unknown:
      return step::into(found->second, m);
    case summary::pending:
      // Met again while its summary is made (`type a = b wrap` with `type b = a`): it stands
      // for no value.
      return step::ends(resolved::never_null);
    case summary::known:
      break;
  }
  if (s.kind == resolved::variable) return step::on(name->inst.args[s.param].get(), s.param_mode);
  return step::ends(s.kind);
}

nulls::resolved nulls::walk(const type_expr& t, mode m) const {
  const type_expr* at = &t;
  for (;;) {
    const step s = next(at, m);
    if (s.action == step::done) return s.result;
    // Only an add that failed leaves a definition unsettled.
    if (s.action == step::enter)
      throw std::logic_error("json_null::nulls: a definition was left unsettled");
    at = s.at;
    m = s.m;
  }
}

nulls::resolved nulls::resolve(const type_expr& t) const { return walk(t, value); }

bool nulls::element_can_be_null(const type_expr& t) const {
  return walk(t, element).kind == resolved::can_be_null;
}

// The summaries that this needs are made on an explicit stack, so that a long chain of aliases
// does not exhaust the call stack. Each waits at the name that needed it (none for `d`).
void nulls::summarize(std::span<const type_def* const> added, std::size_t start, std::size_t d,
                      mode m) {
  struct waiting {
    std::size_t d;
    mode m;
    const type_expr* at;
  };
  std::vector<waiting> stack;
  const auto def_of = [&](std::size_t d) -> const type_def& { return *added[d - start]; };
  const auto begin = [&](std::size_t d, mode m, const type_expr* at) {
    summaries_[d][m].state = summary::pending;
    stack.push_back({d, m, at});
    return def_of(d).expr.get();
  };
  const type_expr* at = begin(d, m, nullptr);
  for (;;) {
    const step s = next(at, m);
    if (s.action == step::go_on) {
      at = s.at;
      m = s.m;
      continue;
    }
    if (s.action == step::enter) {
      at = begin(s.d, m, at);
      continue;
    }
    const waiting made = stack.back();
    stack.pop_back();
    summary& to = summaries_[made.d][made.m];
    to.state = summary::known;
    to.kind = s.result.kind;
    if (s.result.kind == resolved::variable) {
      to.param = index_of(def_of(made.d).param, s.result.var);
      to.param_mode = s.m;
    }
    if (!made.at) return;
    at = made.at;
    m = made.m;
  }
}

void nulls::add(const module_body& group) {
  const std::size_t start = summaries_.size();
  std::vector<const type_def*> added;
  added.reserve(group.size());
  for (const auto& item : group)
    if (by_name_.try_emplace(item.def.name, start + added.size()).second)
      added.push_back(&item.def);
  summaries_.resize(start + added.size());
  for (std::size_t i = 0; i < added.size(); ++i)
    if (is_outside_ && is_abstract(*added[i]) && is_outside_(*added[i]))
      for (summary& s : summaries_[start + i]) s.state = summary::known;
  for (std::size_t d = start; d < summaries_.size(); ++d)
    for (const mode m : {value, element})
      if (summaries_[d][m].state == summary::unknown) summarize(added, start, d, m);
}

namespace {

class checker {
 public:
  checker(const module_body& body, const std::function<bool(const type_def&)>& is_outside)
      : body_(body), nulls_(is_outside) {
    nulls_.add(body);
    std::size_t slots = 0;
    first_slot_.reserve(body.size());
    for (std::size_t d = 0; d < body.size(); ++d) {
      by_name_.try_emplace(body[d].def.name, d);
      first_slot_.push_back(slots);
      slots += body[d].def.param.size();
    }
    nulled_.resize(slots);
    users_.resize(slots);
  }

  nulls run() && {
    for (std::size_t d = 0; d < body_.size(); ++d)
      if (!body_[d].def.param.empty()) link_parameters(d);
    spread();
    for (const auto& item : body_) refuse_in(*item.def.expr);
    return std::move(nulls_);
  }

 private:
  using resolved = nulls::resolved;

  // Calls on_nullable on each nullable of `t`, and on_application on each application with
  // the applied definition's place in the body, each before the nodes below it.
  template <class OnNullable, class OnApplication>
  void walk(const type_expr& t, const OnNullable& on_nullable,
            const OnApplication& on_application) {
    if (const auto* nullable = std::get_if<Nullable>(&t)) on_nullable(*nullable);
    if (const auto* name = std::get_if<Name>(&t); name && !name->inst.args.empty())
      on_application(*name, by_name_.at(name->inst.name.view()));
    for_each_child(t, [&](const type_expr& child) { walk(child, on_nullable, on_application); });
  }

  // Finds the variables of definition `d` that are the element of a nullable, and those that it
  // gives as arguments to the parameters of other definitions.
  void link_parameters(std::size_t d) {
    const type_def& def = body_[d].def;
    const auto slot = [&](const resolved& r) {
      return first_slot_[d] + index_of(def.param, r.var);
    };
    walk(
        *def.expr,
        [&](const Nullable& n) {
          if (const auto r = nulls_.resolve(*n.type); r.kind == resolved::variable)
            nulled_[slot(r)] = true;
        },
        [&](const Name& application, std::size_t applied) {
          for (std::size_t i = 0; i < application.inst.args.size(); ++i)
            if (const auto r = nulls_.resolve(*application.inst.args[i]);
                r.kind == resolved::variable)
              users_[first_slot_[applied] + i].push_back(slot(r));
        });
  }

  // A parameter given as the argument of a parameter that is a nullable's element is one too.
  void spread() {
    std::vector<std::size_t> todo;
    for (std::size_t s = 0; s < nulled_.size(); ++s)
      if (nulled_[s]) todo.push_back(s);
    while (!todo.empty()) {
      const std::size_t s = todo.back();
      todo.pop_back();
      for (const std::size_t user : users_[s])
        if (!nulled_[user]) nulled_[user] = true, todo.push_back(user);
    }
  }

  void refuse_in(const type_expr& t) {
    walk(
        t,
        [&](const Nullable& n) {
          if (nulls_.can_be_null(*n.type))
            error_at(n.loc, fmt::format("The element of this nullable {}", can_be_null_text));
        },
        [&](const Name& application, std::size_t applied) {
          const type_def& def = body_[applied].def;
          for (std::size_t i = 0; i < application.inst.args.size(); ++i)
            if (nulled_[first_slot_[applied] + i] && nulls_.can_be_null(*application.inst.args[i]))
              error_at(application.inst_loc(),
                       fmt::format("Type {} puts its parameter '{} under a nullable, and the "
                                   "argument given for it {}",
                                   def.name, def.param[i], can_be_null_text));
        });
  }

  const module_body& body_;
  nulls nulls_;
  std::unordered_map<std::string_view, std::size_t> by_name_;  // the first definition of a name
  // One slot per parameter of each definition, in order: whether it is a nullable's element,
  // and the slots of the parameters that are given as its argument.
  std::vector<std::size_t> first_slot_;
  std::vector<bool> nulled_;
  std::vector<std::vector<std::size_t>> users_;
};

}  // namespace

nulls refuse_ambiguous_nullables(const ast::module_body& body,
                                 const std::function<bool(const ast::type_def&)>& is_outside) {
  return checker(body, is_outside).run();
}

}  // namespace ormel::json_null

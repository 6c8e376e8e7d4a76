#include "ormel/json_null.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ormel::json_null {

namespace {

using namespace ormel::ast;

constexpr std::string_view can_be_null_text =
    "can be null in JSON (unit, abstract, nullable, or a name for one): null would stand both "
    "for the absent value and for the element's own null, which JSON cannot tell apart";

// What a type expression is in JSON as far as null goes: never null; null, or possibly null
// (unit, abstract, a nullable); or one of the type variables where it is written.
struct resolved {
  enum { never_null, can_be_null, variable } kind = never_null;
  std::string_view var;
};

std::size_t index_of(const type_param& params, std::string_view var) {
  return static_cast<std::size_t>(
      std::distance(params.begin(), std::find(params.begin(), params.end(), var)));
}

class checker {
 public:
  checker(const module_body& body, const std::function<bool(const type_def&)>& is_outside)
      : body_(body), is_outside_(is_outside), summaries_(body.size()) {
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

  void run() {
    for (std::size_t d = 0; d < body_.size(); ++d)
      if (!body_[d].def.param.empty()) link_parameters(d);
    spread();
    for (const auto& item : body_) refuse_in(*item.def.expr);
  }

 private:
  // What a definition's body is, made once: the value of an application is that of its
  // definition's body, or of the argument given for the variable that the body is.
  struct summary {
    enum { unknown, pending, known } state = unknown;
    resolved value;
  };

  // Looks through wraps, names and applications. The summaries that this needs are made on an
  // explicit stack, so that a long chain of aliases does not exhaust the call stack.
  resolved resolve(const type_expr& t) {
    pending_.clear();
    const type_expr* at = &t;
    for (;;) {
      while (const auto* wrap = std::get_if<Wrap>(at)) at = wrap->type.get();
      resolved value;
      if (std::holds_alternative<Nullable>(*at)) {
        value.kind = resolved::can_be_null;
      } else if (const auto* var = std::get_if<Tvar>(at)) {
        value = {resolved::variable, var->name};
      } else if (const auto* name = std::get_if<Name>(at)) {
        const auto found = by_name_.find(name->inst.name.view());
        if (found == by_name_.end()) {
          if (name->inst.name == "unit" || name->inst.name == "abstract")
            value.kind = resolved::can_be_null;
        } else {
          const std::size_t d = found->second;
          summary& s = summaries_[d];
          if (s.state == summary::unknown && !outside(body_[d].def)) {
            s.state = summary::pending;
            pending_.emplace_back(d, at);
            at = body_[d].def.expr.get();
            continue;
          }
          if (s.state == summary::known && s.value.kind == resolved::variable) {
            at = name->inst.args[index_of(body_[d].def.param, s.value.var)].get();
            continue;
          }
          // Never null, as far as the schema tells: a type defined outside it, and a definition
          // met again while its summary is made (`type a = b wrap` with `type b = a`), which
          // stands for no value.
          if (s.state == summary::known) value = s.value;
        }
      }
      if (pending_.empty()) return value;
      const auto [d, waiting] = pending_.back();
      pending_.pop_back();
      summaries_[d] = {summary::known, value};
      at = waiting;
    }
  }

  bool outside(const type_def& def) const {
    const auto* name = std::get_if<Name>(def.expr.get());
    return is_outside_ && name && name->inst.name == "abstract" && is_outside_(def);
  }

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
          if (const auto r = resolve(*n.type); r.kind == resolved::variable)
            nulled_[slot(r)] = true;
        },
        [&](const Name& application, std::size_t applied) {
          for (std::size_t i = 0; i < application.inst.args.size(); ++i)
            if (const auto r = resolve(*application.inst.args[i]); r.kind == resolved::variable)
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
          if (resolve(*n.type).kind == resolved::can_be_null)
            error_at(n.loc, fmt::format("The element of this nullable {}", can_be_null_text));
        },
        [&](const Name& application, std::size_t applied) {
          const type_def& def = body_[applied].def;
          for (std::size_t i = 0; i < application.inst.args.size(); ++i)
            if (nulled_[first_slot_[applied] + i] &&
                resolve(*application.inst.args[i]).kind == resolved::can_be_null)
              error_at(application.inst_loc(),
                       fmt::format("Type {} puts its parameter '{} under a nullable, and the "
                                   "argument given for it {}",
                                   def.name, def.param[i], can_be_null_text));
        });
  }

  const module_body& body_;
  const std::function<bool(const type_def&)>& is_outside_;
  std::unordered_map<std::string_view, std::size_t> by_name_;      // the first definition of a name
  std::vector<summary> summaries_;                                 // by place in the body
  std::vector<std::pair<std::size_t, const type_expr*>> pending_;  // the summaries being made,
                                                                   // each with the name waiting
  // One slot per parameter of each definition, in order: whether it is a nullable's element,
  // and the slots of the parameters that are given as its argument.
  std::vector<std::size_t> first_slot_;
  std::vector<bool> nulled_;
  std::vector<std::vector<std::size_t>> users_;
};

}  // namespace

void refuse_ambiguous_nullables(const ast::module_body& body,
                                const std::function<bool(const ast::type_def&)>& is_outside) {
  checker(body, is_outside).run();
}

}  // namespace ormel::json_null

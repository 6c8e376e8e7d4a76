#include "ormel/expand.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "ormel/annot.h"
#include "ormel/expand_limits.h"
#include "ormel/expand_names.h"
#include "ormel/nesting.h"
#include "ormel/predef.h"
#include "ormel/print.h"
#include "ormel/sort.h"
#include "ormel/type_map.h"

namespace ormel::expand {

namespace {

using namespace ormel::ast;
using ast::annot;  // not the namespace of annotation lookups

[[noreturn]] void broken(const char* what) {
  throw std::logic_error(std::string("Assertion failed in src/expand: ") + what);
}

// A name that applications may refer to. Entries are registered in order: the predefined
// types, the body's definitions, then the generated ones.
struct entry {
  int arity;
  // What an application of it expands: the predefined type's or the written definition's tree
  // (null once the definition of its own is expanded, if it has no parameters), none if
  // generated.
  const type_def* written_def;
  bool replaced = false;  // by a later entry of the same name
};

// A generated definition: its key, what the expanded trees call it (its key or its final
// name), what it stands for, and the definition once made.
struct generated {
  std::string key, name;
  origin from;
  type_def def;
};

using environment = std::vector<std::pair<std::string, type_ptr>>;

// One application to expand: the applied name, its already expanded arguments, its own
// annotation and its two locations.
struct application {
  const loc& l;
  const loc& l2;
  const std::string& name;
  std::vector<type_ptr> args;
  const annot& a;
};

class expander {
 public:
  // Generated definitions are named `prefix` and a number, skipping the names of the predefined
  // types and of the returned written definitions, unless `debug_names` keeps their keys.
  expander(module_body body, const std::string& prefix, bool keep_parametrized, bool debug_names)
      : body_(std::move(body)),
        growing_(growing_definitions(body_)),
        budget_(body_.size()),
        prefix_(prefix),
        keep_parametrized_(keep_parametrized),
        debug_names_(debug_names) {
    for (const auto& row : predef::predefined_types) {
      register_def(row.name, row.arity, row.def ? &*row.def : nullptr);
      take(row.name);
    }
    for (const module_item& item : body_)
      if (item.def.param.empty() || keep_parametrized) take(item.def.name);
    first_written_ = entries_.size();
    for (const module_item& item : body_)
      register_def(item.def.name, static_cast<int>(item.def.param.size()), &item.def);
    first_generated_ = entries_.size();
  }

  // The returned written definitions in source order, then the returned generated ones in order
  // of creation, with what each generated one stands for.
  std::pair<module_body, type_origins> run() {
    for (std::size_t i = 0; i < body_.size(); ++i)
      if (body_[i].def.param.empty() || keep_parametrized_) expand_def(i);
    module_body out = returned();
    return {std::move(out), origins()};
  }

 private:
  // `name` must outlive the expander.
  void register_def(std::string_view name, int arity, const type_def* def) {
    entries_.push_back(entry{arity, def, false});
    enter(name);
  }

  // No application reads a definition without parameters, so its tree as written makes way for
  // the expanded one at once; one with parameters stays as written for the applications of it.
  // The expansion visits each type expression of the tree as written once, besides what the
  // definitions it creates make: that is the tree's size when the tree is gone.
  void expand_def(std::size_t i) {
    type_def& def = body_[i].def;
    refuse_if_growing(def.name);
    const std::size_t work_before = budget_.work(), created_before = created_work_;
    type_ptr expanded = subst({}, def.expr);
    if (!def.param.empty()) {
      kept_.emplace_back(i, std::move(expanded));
    } else {
      entries_[first_written_ + i].written_def = nullptr;
      def.expr = std::move(expanded);
      replaced_size_ += (budget_.work() - work_before) - (created_work_ - created_before);
    }
  }

  // The type expressions of the schema: the trees already replaced by their expansion by the
  // sizes they had, the others as they stand.
  std::size_t written_size() const {
    std::size_t nodes = replaced_size_;
    for (std::size_t i = 0; i < body_.size(); ++i)
      if (entries_[first_written_ + i].written_def != nullptr)
        nodes += tree_size(*body_[i].def.expr);
    return nodes;
  }

  // The body without the definitions that are not returned, then the generated ones returned:
  // the expansion is over.
  module_body returned() {
    for (auto& [i, expr] : kept_) body_[i].def.expr = std::move(expr);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < body_.size(); ++i) {
      const bool is_returned = !entries_[first_written_ + i].replaced &&
                               (body_[i].def.param.empty() || keep_parametrized_);
      if (!is_returned) continue;
      if (kept != i) body_[kept] = std::move(body_[i]);
      ++kept;
    }
    body_.resize(kept);
    const auto is_returned = [this](std::size_t g) {
      return !entries_[first_generated_ + g].replaced &&
             (entries_[first_generated_ + g].arity == 0 || keep_parametrized_);
    };
    std::size_t count = 0;
    for (std::size_t g = 0; g < generated_.size(); ++g) count += is_returned(g) ? 1 : 0;
    body_.reserve(kept + count);
    for (std::size_t g = 0; g < generated_.size(); ++g)
      if (is_returned(g)) body_.push_back({std::move(generated_[g].def)});
    return std::move(body_);
  }

  // What each generated definition stands for, moved out: the table is made once at its size.
  type_origins origins() {
    std::vector<type_origins::value_type> out;
    out.reserve(generated_.size());
    for (generated& g : generated_) out.emplace_back(g.name, std::move(g.from));
    return type_origins(std::move(out));
  }

  type_ptr subst(const environment& env, const type_ptr& x) {
    const nesting guard(depth_);
    if (!budget_.spend([this] { return written_size(); })) refuse_work(*x);
    return std::visit([&](const auto& node) { return subst_node(env, x, node); }, *x);
  }

  // A sum, a record or a tuple: every type under it, inherit clauses included.
  template <typename Node>
  type_ptr subst_node(const environment& env, const type_ptr& x, const Node&) {
    return type_map::map_children(x, {[&](const type_ptr& t) { return subst(env, t); }});
  }

  template <type_map::builtin_node Node>
  type_ptr subst_node(const environment& env, const type_ptr&, const Node& n) {
    return subst_type_name(
        {n.loc, n.loc, type_map::builtin_name<Node>(), {subst(env, n.type)}, n.annot});
  }

  type_ptr subst_node(const environment& env, const type_ptr& x, const Name& n) {
    std::vector<type_ptr> args;
    for (const type_ptr& arg : n.inst.args) args.push_back(subst(env, arg));
    const bool builtin = type_map::is_builtin(n.inst.name) && args.size() == 1;
    const bool all_vars = std::all_of(args.begin(), args.end(), [](const type_ptr& arg) {
      return std::holds_alternative<Tvar>(*arg);
    });
    if (!builtin && all_vars) {
      if (args == n.inst.args) return x;
      return make_type(Name{n.loc, type_inst{n.inst_loc(), n.inst.name, std::move(args)}, n.annot});
    }
    return subst_type_name({n.loc, n.inst_loc(), n.inst.name.str(), std::move(args), n.annot});
  }

  type_ptr subst_node(const environment& env, const type_ptr& x, const Tvar& v) {
    for (const auto& [name, replacement] : env)
      if (name == v.name) return replacement;
    return x;
  }

  // A reference to the definition generated for the application, created if new.
  type_ptr subst_type_name(application app) {
    normalised norm = normalise(app.args);
    const std::string key =
        "@(" + print::string_of_type_name(app.name, norm.args, app.a, print_key_) + ")";
    const int found = table_.find(key);
    const std::string& name =
        found >= 0 ? generated_of(found).name : create_type_def(app, norm, key);
    std::vector<type_ptr> vars;
    for (const auto& [original, letter] : norm.vars)
      vars.push_back(make_type(Tvar{app.l2, original}));
    return make_type(Name{app.l, type_inst{app.l2, name, std::move(vars)}, {}});
  }

  // The name of the new definition.
  const std::string& create_type_def(const application& app, const normalised& norm,
                                     std::string key) {
    refuse_if_growing(app.name);
    if (depth_ >= max_nesting || key.size() > max_key_size) refuse(app);
    // The outermost application is the one that a work limit names.
    if (!outermost_) {
      outermost_ = &app;
      work_at_outermost_ = budget_.work();
    }
    const auto arity = static_cast<int>(norm.vars.size());
    std::string name_of_def = generated_name(key, arity);
    const int at = static_cast<int>(entries_.size());
    generated& created = generated_.emplace_back(
        generated{std::move(key), std::move(name_of_def), origin{app.name, norm.args}, {}});
    entries_.push_back(entry{arity, nullptr, false});
    enter(created.key);
    if (created.name != created.key) keys_.back() = &created.key;
    const std::string& name = created.name;
    const type_def* const written = registered(app.name).written_def;
    if (written == nullptr) broken("an applied type has no definition");
    const type_def& d = *written;

    const annot& own = annot_of_type_expr(*d.expr);
    // Two empty annotations merge into an empty one: the tree stays as it is.
    const type_ptr merged = app.a.empty() && own.empty()
                                ? d.expr
                                : map_annot(
                                      [&](const annot&) {
                                        std::vector<ast::annot_section> both = app.a.to_vector();
                                        both.insert(both.end(), own.begin(), own.end());
                                        return ormel::annot::merge(both);
                                      },
                                      d.expr);
    const type_ptr body = set_type_expr_loc(app.l, *merged);

    environment letters;
    for (const auto& [original, letter] : norm.vars)
      letters.emplace_back(original, make_type(Tvar{app.l2, letter}));
    environment env;
    for (std::size_t i = 0; i < d.param.size() && i < app.args.size(); ++i)
      env.emplace_back(d.param[i], subst(letters, app.args[i]));

    type_ptr expanded = generated_body(app, d, body, env, name);
    if (table_.find(created.key) != at) broken("a generated name was registered twice");
    created.def = type_def{app.l, name, vars_of_int(arity), d.annot, std::move(expanded)};
    if (outermost_ == &app) {
      outermost_ = nullptr;
      created_work_ += budget_.work() - work_at_outermost_;
    }
    return name;
  }

  type_ptr generated_body(const application& app, const type_def& d, const type_ptr& body,
                          const environment& env, const std::string& name) {
    if (const auto* n = std::get_if<Name>(body.get()); n != nullptr && n->inst.name == "abstract") {
      std::vector<type_ptr> params;
      for (const std::string_view p : d.param)
        params.push_back(make_type(Tvar{app.l, std::string(p)}));
      return subst_only_args(
          env, make_type(Name{app.l, type_inst{app.l, app.name, std::move(params)}, n->annot}));
    }
    type_ptr expanded = subst(env, body);
    if (const auto* n = std::get_if<Name>(expanded.get()); n != nullptr && n->inst.name == name)
      return subst_only_args(env, body);
    return expanded;
  }

  // Keeps the top-level application or built-in node, substituting only its arguments.
  type_ptr subst_only_args(const environment& env, const type_ptr& x) {
    return std::visit(
        [&](const auto& n) -> type_ptr {
          using Node = std::decay_t<decltype(n)>;
          if constexpr (type_map::builtin_node<Node>) {
            return make_type(Node{n.loc, subst(env, n.type), n.annot});
          } else if constexpr (std::is_same_v<Node, Name>) {
            if (type_map::is_builtin(n.inst.name) && n.inst.args.size() == 1)
              return type_map::make_builtin(n.inst.name, n.loc, subst(env, n.inst.args[0]),
                                            n.annot);
            std::vector<type_ptr> args;
            for (const type_ptr& arg : n.inst.args) args.push_back(subst(env, arg));
            return make_type(
                Name{n.loc, type_inst{n.inst_loc(), n.inst.name, std::move(args)}, n.annot});
          } else {
            broken("only applications keep their top-level node");
          }
        },
        *x);
  }

  [[noreturn]] static void refuse(const application& app) {
    error_at(app.l, fmt::format("Cannot expand this application of type {}: its expansion nests "
                                "more than {} levels deep or makes an application longer than {} "
                                "bytes (a type applied to ever-growing arguments in its own "
                                "definition has no finite expansion)",
                                app.name, max_nesting, max_key_size));
  }

  // Checked before the definition is expanded, so that it fails at once.
  void refuse_if_growing(const std::string& name) const {
    if (growing_.empty()) return;
    if (const auto g = growing_.find(name); g != growing_.end()) refuse_growing(g->second);
  }

  [[noreturn]] void refuse_work(const type_expr& x) const {
    if (outermost_ == nullptr)
      expand::refuse_work(loc_of_type_expr(x), "this type", budget_.limit());
    expand::refuse_work(outermost_->l, "this application of type " + outermost_->name,
                        budget_.limit());
  }

  // Only a name made of the prefix and a number can be taken from a generated definition.
  void take(const std::string& name) {
    if (name.starts_with(prefix_)) taken_.insert(name);
  }

  // The name of a definition generated for `key`, given at its creation: the generated
  // definitions are returned in that order, so the trees refer to them by their final names
  // from the start. One that is not returned keeps its key.
  std::string generated_name(const std::string& key, int arity) {
    if (debug_names_ || (arity > 0 && !keep_parametrized_)) return key;
    std::string name;
    do {
      name = prefix_ + std::to_string(keys_.size());
      keys_.push_back(nullptr);
    } while (taken_.contains(name));
    return name;
  }

  // Keys are printed with the keys of the generated definitions that they apply, whatever
  // their final names.
  const std::string& key_of(const std::string& name) const {
    const std::string_view digits =
        std::string_view(name).substr(name.starts_with(prefix_) ? prefix_.size() : name.size());
    if (digits.empty() || digits.front() == '0') return name;
    std::size_t number = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9' || number >= keys_.size()) return name;
      number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number < keys_.size() && keys_[number] != nullptr ? *keys_[number] : name;
  }

  // Makes the last entry the entry of `name`, in place of the one before, if any.
  void enter(std::string_view name) {
    names_.push_back(name);
    const int before = table_.enter(names_.size() - 1);
    if (before >= 0) entries_[static_cast<std::size_t>(before)].replaced = true;
  }

  entry& registered(std::string_view name) {
    const int at = table_.find(name);
    if (at < 0) broken("a name has no entry");
    return entries_[static_cast<std::size_t>(at)];
  }

  generated& generated_of(int at) {
    if (static_cast<std::size_t>(at) < first_generated_) broken("a key names no generated type");
    return generated_[static_cast<std::size_t>(at) - first_generated_];
  }

  // The definitions as written, each replaced by its expansion when it has no parameters; the
  // entries see their names here, so it never grows while they are in use.
  module_body body_;
  std::vector<entry> entries_;                           // in order of registration
  std::size_t first_written_ = 0, first_generated_ = 0;  // the entries of each kind from here on
  std::deque<generated> generated_;                      // in order of creation
  std::vector<std::pair<std::size_t, type_ptr>> kept_;  // expansions of definitions with parameters
  std::vector<std::string_view> names_;                 // the name of each entry
  sort::rank_index<std::string_view> table_{names_};
  int depth_ = 0;
  const std::unordered_map<std::string, growing_application> growing_;
  work_budget budget_;
  std::size_t replaced_size_ = 0;  // type expressions of the trees replaced by their expansion
  std::size_t created_work_ = 0;   // the work done creating definitions
  const application* outermost_ = nullptr;
  std::size_t work_at_outermost_ = 0;
  const std::string prefix_;
  const bool keep_parametrized_, debug_names_;
  std::unordered_set<std::string> taken_;
  // The key of each number given to a generated definition (none for the numbers skipped);
  // numbers start at 1.
  std::vector<const std::string*> keys_{nullptr};
  const print::name_printer print_key_ = [this](const std::string& name) -> const std::string& {
    return key_of(name);
  };
};

}  // namespace

type_origins::table::table(std::vector<value_type> e)
    : entries(std::move(e)),
      names([this] {
        std::vector<std::string_view> views;
        views.reserve(entries.size());
        for (const value_type& entry : entries) views.push_back(entry.first);
        return views;
      }()),
      index(names) {}

type_origins::type_origins() {
  static const auto empty = std::make_shared<const table>(std::vector<value_type>{});
  table_ = empty;
}

type_origins::type_origins(std::vector<value_type> entries)
    : table_(std::make_shared<const table>(std::move(entries))) {}

const origin& type_origins::at(std::string_view name) const {
  const auto found = find(name);
  if (found == end()) throw std::out_of_range("no generated type " + std::string(name));
  return found->second;
}

std::pair<module_body, type_origins> expand_module_body(module_body body, const std::string& prefix,
                                                        bool keep_parametrized, bool debug_names) {
  return expander(std::move(body), prefix, keep_parametrized, debug_names).run();
}

}  // namespace ormel::expand

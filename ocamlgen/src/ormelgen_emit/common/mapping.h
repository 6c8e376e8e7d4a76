// The generator's view of a schema type, shared by every OCaml target: a mapping tree with
// two representation slots (OCaml, target), type-variable substitution and dereferencing.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "ormel/ast.h"
#include "ormel/sort.h"
#include "ormelgen_emit/common/error.h"

namespace ormelgen_emit::mapping {

using ormel::ast::loc;

namespace detail {

template <class T, class... Ts>
constexpr std::size_t index_in() {
  constexpr bool same[] = {std::is_same_v<T, Ts>...};
  for (std::size_t i = 0; i < sizeof...(Ts); ++i)
    if (same[i]) return i;
  return sizeof...(Ts);
}

}  // namespace detail

// A representation slot: one of Ts. Read it with get, get_if and holds_alternative. An
// alternative larger than Inline bytes is held out of line, shared between copies (a slot is
// never changed in place).
template <std::size_t Inline, class... Ts>
class basic_slot {
 public:
  template <class T>
    requires(std::is_same_v<std::remove_cvref_t<T>, Ts> || ...)
  basic_slot(T&& x)  // implicit: a slot is written as the alternative it holds
      : value_(std::in_place_index<detail::index_in<std::remove_cvref_t<T>, Ts...>()>,
               store(std::forward<T>(x))) {}
  basic_slot(const std::variant<Ts...>& v)  // implicit: the alternative that v holds
      : value_(std::visit([](const auto& x) { return basic_slot(x).value_; }, v)) {}

  // The alternative T, null when the slot holds another.
  template <class T>
  const T* find() const {
    const auto* held = std::get_if<detail::index_in<T, Ts...>()>(&value_);
    if constexpr (boxed<T>)
      return held ? held->get() : nullptr;
    else
      return held;
  }

 private:
  template <class T>
  static constexpr bool boxed = sizeof(T) > Inline;
  template <class T>
  using stored = std::conditional_t<boxed<T>, std::shared_ptr<const T>, T>;

  template <class T>
  static stored<std::remove_cvref_t<T>> store(T&& x) {
    using U = std::remove_cvref_t<T>;
    if constexpr (boxed<U>)
      return std::make_shared<const U>(std::forward<T>(x));
    else
      return std::forward<T>(x);
  }

  std::variant<stored<Ts>...> value_;
};

// An optional value held behind one shared pointer and read as a std::optional<T>: for what
// every part or node carries and almost none has (a validator, a default, a doc), at less
// than half the size of the optional itself. It has no comparison of its own, so that a
// comparison with a std::optional cannot pick one that finds a missing value unequal to none:
// compare what it reads as.
template <class T>
class opt_box {
 public:
  opt_box() = default;
  opt_box(std::nullopt_t) {}
  opt_box(std::optional<T> x) : value_(x ? std::make_shared<const T>(std::move(*x)) : nullptr) {}
  template <class U>
    requires std::is_constructible_v<T, U>
  opt_box(U&& x) : value_(std::make_shared<const T>(std::forward<U>(x))) {}

  explicit operator bool() const { return value_ != nullptr; }
  bool has_value() const { return value_ != nullptr; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  operator std::optional<T>() const {
    if (!value_) return std::nullopt;
    return *value_;
  }

 private:
  std::shared_ptr<const T> value_;
};

namespace detail {

// The slot of the alternatives of a std::variant; any other representation stands as it is.
template <std::size_t Inline, class V>
struct slot_of {
  using type = V;
};
template <std::size_t Inline, class... Ts>
struct slot_of<Inline, std::variant<Ts...>> {
  using type = basic_slot<Inline, Ts...>;
};

}  // namespace detail

// A node is as large as its largest kind, and most nodes hold a small alternative: a node's slot
// holds out of line whatever is larger than a shared pointer.
template <class V>
using node_slot = typename detail::slot_of<sizeof(std::shared_ptr<void>), V>::type;
// A field, cell, variant or definition holds its own alternative, read at every use: its slot
// keeps inline up to 112 bytes, an OCaml field's names, default and doc, and holds out of line
// only the larger alternatives, which are those of nodes (a JSON record's or sum's adapters).
template <class V>
using part_slot = typename detail::slot_of<112, V>::type;

// A part that always holds one kind of representation holds it as it is: reading it as that
// kind finds it, as any other kind finds nothing.
template <class T, class U>
const T& get(const U& x) {
  if constexpr (std::is_same_v<T, U>)
    return x;
  else
    throw std::bad_variant_access();
}
template <class T, class U>
const T* get_if(const U* x) {
  if constexpr (std::is_same_v<T, U>)
    return x;
  else
    return nullptr;
}
template <class T, class U>
bool holds_alternative(const U&) {
  return std::is_same_v<T, U>;
}

template <class T, std::size_t Inline, class... Ts>
const T& get(const basic_slot<Inline, Ts...>& s) {
  const auto* found = s.template find<T>();
  if (!found) throw std::bad_variant_access();
  return *found;
}
template <class T, std::size_t Inline, class... Ts>
const T* get_if(const basic_slot<Inline, Ts...>* s) {
  return s ? s->template find<T>() : nullptr;
}
template <class T, std::size_t Inline, class... Ts>
bool holds_alternative(const basic_slot<Inline, Ts...>& s) {
  return s.template find<T>() != nullptr;
}

// The one kind of representation that each kind of part holds.
template <class Field, class Cell, class Variant, class Def>
struct parts {
  using field = Field;
  using cell = Cell;
  using variant = Variant;
  using def = Def;
};

namespace detail {

template <class V>
using any_parts = parts<part_slot<V>, part_slot<V>, part_slot<V>, part_slot<V>>;

template <class R>
struct parts_of {
  using ocaml = any_parts<typename R::ocaml>;
  using target = any_parts<typename R::target>;
};
template <class R>
  requires requires {
    typename R::ocaml_parts;
    typename R::target_parts;
  }
struct parts_of<R> {
  using ocaml = typename R::ocaml_parts;
  using target = typename R::target_parts;
};

}  // namespace detail

// R names the two representations: R::ocaml (the OCaml one) and R::target, each a std::variant
// of its alternatives (held in a slot) or a type of its own. R::ocaml_parts and R::target_parts,
// when R names them, are the parts<...> that a field, cell, variant and definition hold: a part
// then holds its one alternative alone instead of a slot as large as the largest.
template <class R>
struct mapping;
template <class R>
using ocaml_part = typename detail::parts_of<R>::ocaml;
template <class R>
using target_part = typename detail::parts_of<R>::target;
template <class R>
using ptr = std::shared_ptr<const mapping<R>>;

template <class R>
struct variant_mapping {
  ormelgen_emit::mapping::loc loc;
  std::string cons;
  ptr<R> arg;  // null without payload
  typename ocaml_part<R>::variant ocaml_repr;
  typename target_part<R>::variant target_repr;
};

// A small target part and the kind sit in the padding at the end of the OCaml part (136 bytes
// for the Biniou and validation mappings): a record of up to seven fields is then a small request
// to the allocator (a large one makes it tidy its free lists first).
template <class R>
struct field_mapping {
  ormelgen_emit::mapping::loc loc;
  std::string name;
  ptr<R> value;
  [[no_unique_address]] typename ocaml_part<R>::field ocaml_repr;
  [[no_unique_address]] typename target_part<R>::field target_repr;
  ormel::ast::field_kind kind;
};

template <class R>
struct cell_mapping {
  ormelgen_emit::mapping::loc loc;
  ptr<R> value;
  typename ocaml_part<R>::cell ocaml_repr;
  typename target_part<R>::cell target_repr;
};

// The six scalar kinds carry their location and both slots only.
template <class R>
struct scalar {
  ormelgen_emit::mapping::loc loc;
  node_slot<typename R::ocaml> ocaml_repr;
  node_slot<typename R::target> target_repr;
};
template <class R>
struct Unit : scalar<R> {};
template <class R>
struct Bool : scalar<R> {};
template <class R>
struct Int : scalar<R> {};
template <class R>
struct Float : scalar<R> {};
template <class R>
struct String : scalar<R> {};
template <class R>
struct Abstract : scalar<R> {};

template <class R>
struct Sum {
  ormelgen_emit::mapping::loc loc;
  std::vector<variant_mapping<R>> variants;
  node_slot<typename R::ocaml> ocaml_repr;
  node_slot<typename R::target> target_repr;
};
template <class R>
struct Record {
  ormelgen_emit::mapping::loc loc;
  std::vector<field_mapping<R>> fields;
  node_slot<typename R::ocaml> ocaml_repr;
  node_slot<typename R::target> target_repr;
};
template <class R>
struct Tuple {
  ormelgen_emit::mapping::loc loc;
  std::vector<cell_mapping<R>> cells;
  node_slot<typename R::ocaml> ocaml_repr;
  node_slot<typename R::target> target_repr;
};

// List, Option, Nullable and Wrap hold one element.
template <class R>
struct unary {
  ormelgen_emit::mapping::loc loc;
  ptr<R> elt;
  node_slot<typename R::ocaml> ocaml_repr;
  node_slot<typename R::target> target_repr;
};
template <class R>
struct List : unary<R> {};
template <class R>
struct Option : unary<R> {};
template <class R>
struct Nullable : unary<R> {};
template <class R>
struct Wrap : unary<R> {};

// A name has no OCaml representation of its own (its definition has); only the validators give
// some a target representation.
template <class R>
struct Name {
  ormelgen_emit::mapping::loc loc;
  std::string name;
  std::vector<ptr<R>> args;
  std::optional<node_slot<typename R::target>> target_repr;
};
template <class R>
struct External {
  ormelgen_emit::mapping::loc loc;
  std::string name;
  std::vector<ptr<R>> args;
  node_slot<typename R::ocaml> ocaml_repr;
  node_slot<typename R::target> target_repr;
};
template <class R>
struct Tvar {
  ormelgen_emit::mapping::loc loc;
  std::string name;
};

template <class R>
using mapping_variant =
    std::variant<Unit<R>, Bool<R>, Int<R>, Float<R>, String<R>, Abstract<R>, Sum<R>, Record<R>,
                 Tuple<R>, List<R>, Option<R>, Nullable<R>, Wrap<R>, Name<R>, External<R>, Tvar<R>>;

template <class R>
struct mapping : mapping_variant<R> {
  using mapping_variant<R>::mapping_variant;
  const mapping_variant<R>& base() const { return *this; }
};

template <class R, class Node>
ptr<R> make(Node node) {
  return std::make_shared<const mapping<R>>(std::move(node));
}

template <class R>
struct def {
  ormelgen_emit::mapping::loc loc;
  std::string name;
  std::vector<std::string> params;
  ptr<R> value;  // null when the target does not map the body
  typename ocaml_part<R>::def ocaml_repr;
  typename target_part<R>::def target_repr;
};

template <class R>
using def_group = std::pair<bool, std::vector<def<R>>>;

template <class R>
using deref_fn = std::function<ptr<R>(const ptr<R>&)>;

template <class R>
const loc& loc_of_mapping(const mapping<R>& m) {
  return std::visit([](const auto& node) -> const loc& { return node.loc; }, m.base());
}

template <class R>
using substitution = std::unordered_map<std::string, ptr<R>>;

template <class R>
ptr<R> subst(const substitution<R>& env, const ptr<R>& x);

template <class R>
variant_mapping<R> subst_variant(const substitution<R>& env, variant_mapping<R> v) {
  if (v.arg) v.arg = subst(env, v.arg);
  return v;
}
template <class R>
field_mapping<R> subst_field(const substitution<R>& env, field_mapping<R> f) {
  f.value = subst(env, f.value);
  return f;
}
template <class R>
cell_mapping<R> subst_cell(const substitution<R>& env, cell_mapping<R> c) {
  c.value = subst(env, c.value);
  return c;
}

namespace detail {

template <class R, class T, class F>
std::vector<T> map_all(const std::vector<T>& items, const F& f) {
  std::vector<T> out;
  out.reserve(items.size());
  for (const auto& item : items) out.push_back(f(item));
  return out;
}

template <class T>
inline constexpr bool is_scalar = false;
template <class R>
inline constexpr bool is_scalar<Unit<R>> = true;
template <class R>
inline constexpr bool is_scalar<Bool<R>> = true;
template <class R>
inline constexpr bool is_scalar<Int<R>> = true;
template <class R>
inline constexpr bool is_scalar<Float<R>> = true;
template <class R>
inline constexpr bool is_scalar<String<R>> = true;
template <class R>
inline constexpr bool is_scalar<Abstract<R>> = true;

template <class T>
inline constexpr bool is_unary = false;
template <class R>
inline constexpr bool is_unary<List<R>> = true;
template <class R>
inline constexpr bool is_unary<Option<R>> = true;
template <class R>
inline constexpr bool is_unary<Nullable<R>> = true;
template <class R>
inline constexpr bool is_unary<Wrap<R>> = true;

}  // namespace detail

template <class R>
ptr<R> subst(const substitution<R>& env, const ptr<R>& x) {
  return std::visit(
      [&](const auto& node) -> ptr<R> {
        using N = std::decay_t<decltype(node)>;
        if constexpr (detail::is_scalar<N>) {
          return x;
        } else if constexpr (std::is_same_v<N, Sum<R>>) {
          N copy = node;
          copy.variants = detail::map_all<R>(
              node.variants, [&](const auto& v) { return subst_variant<R>(env, v); });
          return make<R>(std::move(copy));
        } else if constexpr (std::is_same_v<N, Record<R>>) {
          N copy = node;
          copy.fields = detail::map_all<R>(node.fields,
                                           [&](const auto& f) { return subst_field<R>(env, f); });
          return make<R>(std::move(copy));
        } else if constexpr (std::is_same_v<N, Tuple<R>>) {
          N copy = node;
          copy.cells =
              detail::map_all<R>(node.cells, [&](const auto& c) { return subst_cell<R>(env, c); });
          return make<R>(std::move(copy));
        } else if constexpr (detail::is_unary<N>) {
          N copy = node;
          copy.elt = subst(env, node.elt);
          return make<R>(std::move(copy));
        } else if constexpr (std::is_same_v<N, Name<R>> || std::is_same_v<N, External<R>>) {
          N copy = node;
          copy.args = detail::map_all<R>(node.args, [&](const auto& a) { return subst(env, a); });
          return make<R>(std::move(copy));
        } else {
          const auto found = env.find(node.name);
          if (found == env.end()) throw std::invalid_argument("Mapping.subst_var: '" + node.name);
          return found->second;
        }
      },
      x->base());
}

template <class R>
ptr<R> apply(const std::vector<std::string>& params, const std::vector<ptr<R>>& args,
             const ptr<R>& body) {
  if (params.size() != args.size()) throw std::invalid_argument("Mapping.apply");
  substitution<R> env;
  for (std::size_t i = 0; i < params.size(); ++i) env.emplace(params[i], args[i]);
  return subst(env, body);
}

// Definition name to (params, body), for the definitions that have a body. Every name of a
// schema's references is looked up in it: the names are found by a rank index over views of
// them, in one array, where a hash map would allocate and scatter a node per name. The
// entries stay where they are made, so that the views stay valid.
template <class R>
class deref_table {
 public:
  struct entry {
    std::string name;
    std::vector<std::string> params;
    ptr<R> body;
  };

  deref_table() : index_(names_) {}
  deref_table(const deref_table&) = delete;  // the index refers to the table's own names
  deref_table& operator=(const deref_table&) = delete;

  // Makes `name` stand for (params, body), in place of what it stood for before.
  void set(const std::string& name, const std::vector<std::string>& params, ptr<R> body) {
    if (const int rank = index_.find(name); rank >= 0) {
      auto& e = entries_[static_cast<std::size_t>(rank)];
      e.params = params;
      e.body = std::move(body);
      return;
    }
    entries_.push_back({name, params, std::move(body)});
    names_.push_back(entries_.back().name);
    index_.enter(names_.size() - 1);
  }

  // What `name` stands for; null when it stands for nothing.
  const entry* find(std::string_view name) const {
    const int rank = index_.find(name);
    return rank < 0 ? nullptr : &entries_[static_cast<std::size_t>(rank)];
  }

 private:
  std::deque<entry> entries_;
  std::vector<std::string_view> names_;
  ormel::sort::rank_index<std::string_view> index_;
};

// Follows a chain of aliases and stops at the first body that is not a name or at a name
// without a definition that has a body; then substitutes the arguments of every step, the
// innermost first. A loop over a set of visited names, so that a long chain costs linear time
// and no stack; a name already visited closes a cycle. Most walks take one step, to a
// definition without parameters: the set is made from the second step on, and a step without
// parameters or arguments, which substitutes nothing, is not kept.
template <class R>
ptr<R> deref_expr(const deref_table<R>& table, const ptr<R>& x) {
  std::unordered_set<std::string_view> visited;
  const Name<R>* first = nullptr;
  std::vector<std::pair<const std::vector<std::string>*, const std::vector<ptr<R>>*>> steps;
  auto current = x;
  while (const auto* name = std::get_if<Name<R>>(&current->base())) {
    if (!first) {
      first = name;
    } else {
      if (visited.empty()) visited.insert(first->name);
      if (!visited.insert(name->name).second) error::error(name->loc, "Cyclic type definition");
    }
    const auto* found = table.find(name->name);
    if (!found) break;
    if (!found->params.empty() || !name->args.empty())
      steps.emplace_back(&found->params, &name->args);
    current = found->body;
  }
  for (auto step = steps.rbegin(); step != steps.rend(); ++step)
    current = apply(*step->first, *step->second, current);
  return current;
}

template <class R>
deref_fn<R> deref_over(std::shared_ptr<const deref_table<R>> table) {
  return [table = std::move(table)](const ptr<R>& x) { return deref_expr(*table, x); };
}

template <class R>
deref_fn<R> make_deref(const std::vector<def_group<R>>& groups) {
  auto table = std::make_shared<deref_table<R>>();
  for (const auto& [is_rec, defs] : groups) {
    for (const auto& d : defs) {
      if (d.value) table->set(d.name, d.params, d.value);
    }
  }
  return deref_over<R>(std::move(table));
}

// A body as a dereferencing walk needs it when only the top of what a name stands for is read
// (its kind, representation and location, an option's element, a name's arguments, a tuple's
// cells, which a list written as a JSON object reads): a record's fields and a sum's variants
// are left out, so that a table of such tops can outlive the mapping of the definitions.
template <class R>
ptr<R> top_of(const ptr<R>& body) {
  return std::visit(
      [&](const auto& node) -> ptr<R> {
        using N = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<N, Sum<R>> || std::is_same_v<N, Record<R>>)
          return make<R>(N{node.loc, {}, node.ocaml_repr, node.target_repr});
        else
          return body;
      },
      body->base());
}

// Adds the definitions that have a body to `table`, each body as `top_of` leaves it.
template <class R>
void add_tops(deref_table<R>& table, const std::vector<def<R>>& defs) {
  for (const auto& d : defs) {
    if (d.value) table.set(d.name, d.params, top_of(d.value));
  }
}

template <class R>
ptr<R> unwrap(const deref_fn<R>& deref, const ptr<R>& x) {
  auto current = deref(x);
  while (const auto* w = std::get_if<Wrap<R>>(&current->base())) current = deref(w->elt);
  return current;
}

// Some (location, annotation) for the predefined name abstract; fails when it has arguments.
std::optional<std::pair<loc, ormel::ast::annot>> as_abstract(const ormel::ast::type_expr& e);
bool is_abstract(const ormel::ast::type_expr& e);

}  // namespace ormelgen_emit::mapping

// The schema tree: type expressions and definitions, the walks and edits over them, and the
// located error that every schema failure carries. The values that nodes hold (names,
// positions and locations, annotations, shared arrays) and how they are stored are in
// ast_storage.h, which this includes.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ormel/ast_storage.h"

namespace ormel::ast {

// Matches a tree node with std::visit: one lambda per alternative.
template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;  // clang 14 does not deduce aggregates by itself

// Hashes a name however it is held, so that a table keyed by strings can be searched with a
// view of the name.
struct name_hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};

struct type_expr;
// Subtrees are shared between trees, never changed after they are built.
using type_ptr = std::shared_ptr<const type_expr>;

enum class field_kind { Required, Optional, With_default };

// An inherit clause; the same shape inside a sum and inside a record.
struct Inherit {
  ast::loc loc;
  type_ptr type;
};

struct Variant {
  ast::loc loc;
  ident name;
  ast::annot annot;
  type_ptr payload;  // null for a case without "of"
};

struct Field {
  ast::loc loc;
  ident name;
  field_kind kind = field_kind::Required;
  ast::annot annot;
  type_ptr type;
};

using variant = std::variant<Variant, Inherit>;
using field = std::variant<Field, Inherit>;

struct cell {
  ast::loc loc;
  type_ptr type;
  ast::annot annot;
};

// An application as written: where its name and arguments stand, the name, the arguments.
struct type_inst {
  ast::loc loc;
  ident name;
  shared_array<type_ptr> args;
};

struct Sum {
  ast::loc loc;
  shared_array<variant> variants;
  ast::annot annot;
};
struct Record {
  ast::loc loc;
  shared_array<field> fields;
  ast::annot annot;
};
struct Tuple {
  ast::loc loc;
  shared_array<cell> cells;
  ast::annot annot;
};
struct List {
  ast::loc loc;
  type_ptr type;
  ast::annot annot;
};
struct Option {
  ast::loc loc;
  type_ptr type;
  ast::annot annot;
};
struct Nullable {
  ast::loc loc;
  type_ptr type;
  ast::annot annot;
};
struct Shared {
  ast::loc loc;
  type_ptr type;
  ast::annot annot;
};
struct Wrap {
  ast::loc loc;
  type_ptr type;
  ast::annot annot;
};
// An application. Its own location differs from the node's only where an annotation follows
// the name, so it is kept apart only then: the node is as small as the next largest kinds.
struct Name {
  struct applied {
    ident name;
    shared_array<type_ptr> args;
  };

  Name(const ast::loc& where, type_inst written, ast::annot a)
      : loc(where),
        inst{std::move(written.name), std::move(written.args)},
        annot(std::move(a)),
        inst_loc_(written.loc == where ? shared_array<ast::loc>()
                                       : shared_array<ast::loc>{written.loc}) {}

  // Changed only through set_type_expr_loc, which keeps inst_loc().
  ast::loc loc;
  applied inst;
  ast::annot annot;

  // Where the name and its arguments stand, without the annotation.
  const ast::loc& inst_loc() const { return inst_loc_.empty() ? loc : inst_loc_.front(); }

 private:
  shared_array<ast::loc> inst_loc_;  // empty when it is `loc`
};
struct Tvar {
  ast::loc loc;
  std::string name;  // without the leading quote
};

using type_expr_variant =
    std::variant<Sum, Record, Tuple, List, Option, Nullable, Shared, Wrap, Name, Tvar>;

struct type_expr : type_expr_variant {
  using type_expr_variant::type_expr_variant;
};

template <typename T>
type_ptr make_type(T&& node) {
  return std::make_shared<const type_expr>(std::forward<T>(node));
}

// A definition's type variables, without the quote, held as one name with a space between two
// of them: variable names are short and hold no space, so that most lists ("a", "a b c") are
// kept in the definition itself, without an allocation.
class type_param {
 public:
  // Reads the variables in order, each seen where it stands in the list.
  class iterator {
   public:
    using value_type = std::string_view;
    using reference = std::string_view;
    using pointer = void;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    iterator() = default;
    explicit iterator(std::string_view rest) : rest_(rest) {}
    std::string_view operator*() const { return rest_.substr(0, rest_.find(' ')); }
    iterator& operator++() {
      const std::size_t space = rest_.find(' ');
      rest_.remove_prefix(space == std::string_view::npos ? rest_.size() : space + 1);
      return *this;
    }
    iterator operator++(int) {
      const iterator old = *this;
      ++*this;
      return old;
    }
    // Within one list what is left to read tells where an iterator stands.
    bool operator==(const iterator& other) const { return rest_.size() == other.rest_.size(); }

   private:
    std::string_view rest_;
  };
  using const_iterator = iterator;
  using value_type = std::string_view;

  type_param() = default;
  type_param(std::initializer_list<std::string_view> vars) : type_param(vars.begin(), vars.end()) {}
  template <typename It>
  type_param(It first, It last) {
    for (; first != last; ++first) push_back(std::string_view(*first));
  }

  void push_back(std::string_view var) {
    if (empty()) {
      joined_ = var;
      return;
    }
    std::string joined(joined_.view());
    joined += ' ';
    joined += var;
    joined_ = joined;
  }

  iterator begin() const { return iterator(joined_.view()); }
  iterator end() const { return iterator(); }
  bool empty() const { return joined_.empty(); }
  std::size_t size() const {
    const std::string_view all = joined_.view();
    return all.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(all.begin(), all.end(), ' '));
  }
  std::string_view operator[](std::size_t i) const { return *std::next(begin(), i); }
  std::string_view at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("type_param::at");
    return (*this)[i];
  }

  std::vector<std::string> to_vector() const { return {begin(), end()}; }

  bool operator==(const type_param&) const = default;

 private:
  ident joined_;
};

struct type_def {
  ast::loc loc;
  std::string name;
  type_param param;
  ast::annot annot;
  type_ptr expr;
};

// The only kind of module item: a type definition.
struct module_item {
  type_def def;
};

using module_body = std::vector<module_item>;

struct module_head {
  ast::loc loc;
  ast::annot annot;
};

struct full_module {
  module_head head;
  module_body body;
};

// One node of the tree with its kind, in the order Full_module, Module_head, Module_body,
// Module_item, Type_def, Type_expr, Variant, Cell, Field. Nodes are borrowed, not owned.
using ast_node =
    std::variant<const full_module*, const module_head*, const module_body*, const module_item*,
                 const type_def*, const type_expr*, const variant*, const cell*, const field*>;

// The failure for errors in a schema; its text is the complete message.
class Ormel_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The location of predefined and generated definitions: file "", line 0, offset -1.
inline const loc dummy_loc{position{"", 0, 0, -1}, position{"", 0, 0, -1}};

// "File %S, line %i, characters %i-%i", both characters counted from the start line's start.
std::string string_of_loc(const loc& l);
// The text of a located failure: the location, ":", a new line, then the message.
std::string located(const loc& l, const std::string& message);
[[noreturn]] void error(const std::string& message);
[[noreturn]] void error_at(const loc& l, const std::string& message);

const loc& loc_of_type_expr(const type_expr& e);
type_ptr set_type_expr_loc(const loc& l, const type_expr& e);
const annot& annot_of_type_expr(const type_expr& e);  // empty for Tvar
const annot& annot_of_variant(const variant& v);      // empty for Inherit
const annot& annot_of_field(const field& f);          // empty for Inherit

using annot_map = std::function<annot(const annot&)>;
// Replaces the node's own annotation only; a Tvar comes back unchanged and f is not called.
type_ptr map_annot(const annot_map& f, const type_ptr& e);
full_module map_all_annot(const annot_map& f, const full_module& m);

// Walks a tree from any node. A handler is called as handler(cont, node); `cont` walks the
// children of the node it is given, so the handler chooses pre-order, post-order, skipping,
// or going on in another node of the same kind. A missing handler calls `cont` at once.
template <typename T>
using visit_cont = std::function<void(const T&)>;
template <typename T>
using visit_handler = std::function<void(const visit_cont<T>&, const T&)>;

struct visit_handlers {
  visit_handler<ast::full_module> full_module;
  visit_handler<ast::module_head> module_head;
  visit_handler<ast::module_body> module_body;
  visit_handler<ast::module_item> module_item;
  visit_handler<ast::type_def> type_def;
  visit_handler<ast::type_expr> type_expr;
  visit_handler<ast::variant> variant;
  visit_handler<ast::cell> cell;
  visit_handler<ast::field> field;
};

std::function<void(const ast_node&)> visit(visit_handlers handlers);

// Each function is called as f(node, annotation of node, value) and returns the new value.
template <typename A, typename T>
using fold_annot_fn = std::function<A(const T&, const annot&, A)>;

template <typename A>
struct fold_annot_fns {
  fold_annot_fn<A, ast::module_head> module_head;
  fold_annot_fn<A, ast::type_def> type_def;
  fold_annot_fn<A, ast::type_expr> type_expr;
  fold_annot_fn<A, ast::variant> variant;
  fold_annot_fn<A, ast::cell> cell;
  fold_annot_fn<A, ast::field> field;
};

// Visits every node reachable from `node` before its children, children left to right.
template <typename A>
A fold_annot(const fold_annot_fns<A>& fns, const ast_node& node, A init);

// The type expressions directly below `e`, in the order written (payloads, field and inherit
// types, cell types, the inner type or the arguments).
std::vector<const type_expr*> type_expr_children(const type_expr& e);
// Calls f on each of them, in the same order, without gathering them: the loader's walks meet
// every node of the schema.
template <typename F>
void for_each_child(const type_expr& e, F&& f);

// Calls f on the name of every application in `e`, in no particular order: the sort meets
// every node of the schema. The walk's stack is lent by the caller, who may reuse it from one
// walk to the next.
template <typename F>
void for_each_type_name(const type_expr& e, std::vector<const type_expr*>& stack, F&& f);

// Calls f on the expression, then folds its children from the last to the first.
template <typename A>
A fold(const std::function<A(const type_expr&, A)>& f, const type_expr& e, A value);

// Names of all Name nodes not in `ignorable`, once each, in byte order.
std::vector<std::string> extract_type_names(const type_expr& e,
                                            const std::vector<std::string>& ignorable = {});
// The same names, seen where they stand in `e`: the sort of a large schema takes them without a
// copy of each.
std::vector<std::string_view> extract_type_name_views(
    const type_expr& e, const std::vector<std::string>& ignorable = {});
bool is_parametrized(const type_expr& e);
bool is_required(field_kind k);

// Template definitions.

namespace detail {

// The fold_annot handler of one kind: update the cell, then descend.
template <typename A, typename T>
visit_handler<T> fold_step(const fold_annot_fn<A, T>& f, A& cell,
                           const annot& (*annot_of)(const T&)) {
  if (!f) return nullptr;
  return [&f, &cell, annot_of](const visit_cont<T>& cont, const T& node) {
    cell = f(node, annot_of(node), std::move(cell));
    cont(node);
  };
}

inline const annot& annot_of_head(const module_head& h) { return h.annot; }
inline const annot& annot_of_def(const type_def& d) { return d.annot; }
inline const annot& annot_of_cell(const cell& c) { return c.annot; }

}  // namespace detail

template <typename A>
A fold_annot(const fold_annot_fns<A>& fns, const ast_node& node, A init) {
  A cell = std::move(init);
  visit_handlers h;
  h.module_head = detail::fold_step(fns.module_head, cell, &detail::annot_of_head);
  h.type_def = detail::fold_step(fns.type_def, cell, &detail::annot_of_def);
  h.type_expr = detail::fold_step(fns.type_expr, cell, &annot_of_type_expr);
  h.variant = detail::fold_step(fns.variant, cell, &annot_of_variant);
  h.cell = detail::fold_step(fns.cell, cell, &detail::annot_of_cell);
  h.field = detail::fold_step(fns.field, cell, &annot_of_field);
  visit(std::move(h))(node);
  return cell;
}

template <typename F>
void for_each_child(const type_expr& e, F&& f) {
  const auto each = [&f](const type_ptr& t) {
    if (t) f(*t);
  };
  std::visit(overloaded{
                 [&](const Sum& s) {
                   for (const auto& v : s.variants) {
                     std::visit(overloaded{[&](const Variant& x) { each(x.payload); },
                                           [&](const Inherit& x) { each(x.type); }},
                                v);
                   }
                 },
                 [&](const Record& r) {
                   for (const auto& fld : r.fields) {
                     std::visit([&](const auto& x) { each(x.type); }, fld);
                   }
                 },
                 [&](const Tuple& t) {
                   for (const auto& c : t.cells) each(c.type);
                 },
                 [&](const Name& n) {
                   for (const auto& a : n.inst.args) each(a);
                 },
                 [](const Tvar&) {},
                 [&](const auto& unary) { each(unary.type); },
             },
             e);
}

template <typename F>
void for_each_type_name(const type_expr& e, std::vector<const type_expr*>& stack, F&& f) {
  stack.assign(1, &e);
  while (!stack.empty()) {
    const type_expr& x = *stack.back();
    stack.pop_back();
    if (const auto* n = std::get_if<Name>(&x)) f(n->inst.name);
    for_each_child(x, [&stack](const type_expr& child) { stack.push_back(&child); });
  }
}

template <typename A>
A fold(const std::function<A(const type_expr&, A)>& f, const type_expr& e, A value) {
  value = f(e, std::move(value));
  const auto children = type_expr_children(e);
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    value = fold(f, **child, std::move(value));
  }
  return value;
}

}  // namespace ormel::ast

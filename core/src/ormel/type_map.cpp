/*
 * Rebuilds one level of a type expression: the mapper is called on the types directly under a
 * node, and the node is made anew only if one of them came back different. Change is told by
 * comparing pointers, so a callback must return its argument itself to have the old node shared.
 * Nothing here recurses; a pass that goes deeper calls map_children again from its callback. The
 * remaining functions recognise the built-in constructors by name and make their nodes, is_builtin
 * being the test that make_builtin relies on.
 */
#include "ormel/type_map.h"

#include <optional>

namespace ormel::type_map {

using namespace ormel::ast;

namespace {

// The items rebuilt by `rebuild`, which gives an item's new version or none when it comes back
// as it was; none when every item does, so that the node is shared, not copied.
template <typename Items, typename Rebuild>
auto map_items(const Items& items, Rebuild rebuild) {
  using Item = typename Items::value_type;
  std::optional<std::vector<Item>> out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::optional<Item> next = rebuild(items[i]);
    // The list is started at the first change, with the i items before it copied in. For {a, b, c}
    // where only b changes, nothing is stored at i = 0, then a and the new b go in, then c: from
    // there on each item must be pushed, changed or not.
    if (next && !out) {
      out.emplace();
      out->reserve(items.size());
      out->insert(out->end(), items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (out) out->push_back(next ? std::move(*next) : items[i]);
  }
  return out;
}

}  // namespace

type_ptr map_children(const type_ptr& e, const mapper& m) {
  // The clause rebuilt, or none when it stays as it is.
  const auto clause = [&](const Inherit& i) -> std::optional<Inherit> {
    // With the flag off, the callback never sees the type of an inherit clause.
    if (!m.inherit_clauses) return std::nullopt;
    type_ptr t = m.child(i.type);
    if (t == i.type) return std::nullopt;
    return Inherit{i.loc, std::move(t)};
  };
  return std::visit(
      [&](const auto& n) -> type_ptr {
        using Node = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<Node, Sum>) {
          auto items = map_items(n.variants, [&](const variant& v) -> std::optional<variant> {
            const auto* c = std::get_if<Variant>(&v);
            if (c == nullptr) return clause(std::get<Inherit>(v));
            // A variant without payload has no type to map, so the callback is not handed a null
            // one.
            if (!c->payload) return std::nullopt;
            type_ptr t = m.child(c->payload);
            if (t == c->payload) return std::nullopt;
            return Variant{c->loc, c->name, c->annot, std::move(t)};
          });
          if (!items) return e;
          return make_type(Sum{n.loc, std::move(*items), n.annot});
        } else if constexpr (std::is_same_v<Node, Record>) {
          auto items = map_items(n.fields, [&](const field& f) -> std::optional<field> {
            const auto* c = std::get_if<Field>(&f);
            if (c == nullptr) return clause(std::get<Inherit>(f));
            type_ptr t = m.child(c->type);
            if (t == c->type) return std::nullopt;
            return Field{c->loc, c->name, c->kind, c->annot, std::move(t)};
          });
          if (!items) return e;
          return make_type(Record{n.loc, std::move(*items), n.annot});
        } else if constexpr (std::is_same_v<Node, Tuple>) {
          auto cells = map_items(n.cells, [&](const cell& c) -> std::optional<cell> {
            type_ptr t = m.child(c.type);
            if (t == c.type) return std::nullopt;
            return cell{c.loc, std::move(t), c.annot};
          });
          if (!cells) return e;
          return make_type(Tuple{n.loc, std::move(*cells), n.annot});
        } else if constexpr (std::is_same_v<Node, Name>) {
          auto args = map_items(n.inst.args, [&](const type_ptr& arg) -> std::optional<type_ptr> {
            type_ptr t = m.child(arg);
            if (t == arg) return std::nullopt;
            return t;
          });
          if (!args) return e;
          // The constructor's own name is kept and only its arguments are mapped: a pass that
          // renames constructors does so itself. A name without arguments has already come back as
          // `e`.
          return make_type(
              Name{n.loc, type_inst{n.inst_loc(), n.inst.name, std::move(*args)}, n.annot});
        } else if constexpr (std::is_same_v<Node, Tvar>) {
          return e;
        } else {
          // Each node kind not named above lands here and must be built from a location, one inner
          // type and an annotation, in that order.
          type_ptr inner = m.child(n.type);
          if (inner == n.type) return e;
          return make_type(Node{n.loc, std::move(inner), n.annot});
        }
      },
      *e);
}

// Asked of every name that the loader meets: told apart by length first.
bool is_builtin(std::string_view name) {
  // A new name goes under the case of its length, and into make_builtin too.
  switch (name.size()) {
    case 4:
      return name == "list" || name == "wrap";
    case 6:
      return name == "option" || name == "shared";
    case 8:
      return name == "nullable";
    default:
      return false;
  }
}

type_ptr make_builtin(std::string_view name, const loc& l, type_ptr inner, const annot& a) {
  if (name == "list") return make_type(List{l, std::move(inner), a});
  if (name == "option") return make_type(Option{l, std::move(inner), a});
  if (name == "nullable") return make_type(Nullable{l, std::move(inner), a});
  if (name == "shared") return make_type(Shared{l, std::move(inner), a});
  // Reached without a test: any name other than the four above gives a Wrap.
  return make_type(Wrap{l, std::move(inner), a});
}

}  // namespace ormel::type_map

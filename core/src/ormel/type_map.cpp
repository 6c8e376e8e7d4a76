#include "ormel/type_map.h"

namespace ormel::type_map {

using namespace ormel::ast;

namespace {

// Each rebuilt child, and whether any came back as another tree than the one it was: a node
// whose children all come back unchanged is shared, not copied.
struct children {
  const mapper& m;
  bool changed = false;

  type_ptr operator()(const type_ptr& t) {
    type_ptr out = m.child(t);
    changed = changed || out != t;
    return out;
  }
};

}  // namespace

type_ptr map_children(const type_ptr& e, const mapper& m) {
  children child{m};
  const auto clause = [&](const Inherit& i) -> Inherit {
    return m.inherit_clauses ? Inherit{i.loc, child(i.type)} : i;
  };
  return std::visit(
      [&](const auto& n) -> type_ptr {
        using Node = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<Node, Sum>) {
          std::vector<variant> items;
          items.reserve(n.variants.size());
          for (const variant& v : n.variants) {
            if (const auto* c = std::get_if<Variant>(&v)) {
              items.push_back(
                  Variant{c->loc, c->name, c->annot, c->payload ? child(c->payload) : nullptr});
            } else {
              items.push_back(clause(std::get<Inherit>(v)));
            }
          }
          if (!child.changed) return e;
          return make_type(Sum{n.loc, std::move(items), n.annot});
        } else if constexpr (std::is_same_v<Node, Record>) {
          std::vector<field> items;
          items.reserve(n.fields.size());
          for (const field& f : n.fields) {
            if (const auto* c = std::get_if<Field>(&f)) {
              items.push_back(Field{c->loc, c->name, c->kind, c->annot, child(c->type)});
            } else {
              items.push_back(clause(std::get<Inherit>(f)));
            }
          }
          if (!child.changed) return e;
          return make_type(Record{n.loc, std::move(items), n.annot});
        } else if constexpr (std::is_same_v<Node, Tuple>) {
          std::vector<cell> cells;
          cells.reserve(n.cells.size());
          for (const cell& c : n.cells) cells.push_back({c.loc, child(c.type), c.annot});
          if (!child.changed) return e;
          return make_type(Tuple{n.loc, std::move(cells), n.annot});
        } else if constexpr (std::is_same_v<Node, Name>) {
          std::vector<type_ptr> args;
          args.reserve(n.inst.args.size());
          for (const type_ptr& arg : n.inst.args) args.push_back(child(arg));
          std::string name = m.type_name ? m.type_name(n.inst.name) : n.inst.name;
          if (!child.changed && name == n.inst.name) return e;
          return make_type(
              Name{n.loc, type_inst{n.inst.loc, std::move(name), std::move(args)}, n.annot});
        } else if constexpr (std::is_same_v<Node, Tvar>) {
          return e;
        } else {
          type_ptr inner = child(n.type);
          if (!child.changed) return e;
          return make_type(Node{n.loc, std::move(inner), n.annot});
        }
      },
      *e);
}

bool is_builtin(const std::string& name) {
  return name == "list" || name == "option" || name == "nullable" || name == "shared" ||
         name == "wrap";
}

type_ptr make_builtin(const std::string& name, const loc& l, type_ptr inner, const annot& a) {
  if (name == "list") return make_type(List{l, std::move(inner), a});
  if (name == "option") return make_type(Option{l, std::move(inner), a});
  if (name == "nullable") return make_type(Nullable{l, std::move(inner), a});
  if (name == "shared") return make_type(Shared{l, std::move(inner), a});
  return make_type(Wrap{l, std::move(inner), a});
}

}  // namespace ormel::type_map

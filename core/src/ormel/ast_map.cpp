// map_all_annot: f meets every annotation in a fixed order, which matters when f has effects.
#include "ormel/ast.h"

namespace ormel::ast {

namespace {

type_ptr map_type(const annot_map& f, const type_ptr& e);

variant map_variant(const annot_map& f, const variant& v) {
  if (const auto* inh = std::get_if<Inherit>(&v)) return Inherit{inh->loc, map_type(f, inh->type)};
  Variant x = std::get<Variant>(v);
  if (x.payload) x.payload = map_type(f, x.payload);  // the payload before the annotation
  x.annot = f(x.annot);
  return x;
}

field map_field(const annot_map& f, const field& fld) {
  if (const auto* inh = std::get_if<Inherit>(&fld)) {
    return Inherit{inh->loc, map_type(f, inh->type)};
  }
  Field x = std::get<Field>(fld);
  x.type = map_type(f, x.type);  // the type before the annotation
  x.annot = f(x.annot);
  return x;
}

cell map_cell(const annot_map& f, const cell& c) {
  cell x = c;
  x.annot = f(x.annot);  // the annotation before the type
  x.type = map_type(f, x.type);
  return x;
}

template <typename Items, typename F>
std::vector<typename Items::value_type> map_each(const Items& items, F map_one) {
  std::vector<typename Items::value_type> out;
  out.reserve(items.size());
  for (const auto& item : items) out.push_back(map_one(item));
  return out;
}

// The node's own annotation first, then its children from left to right.
struct type_mapper {
  const annot_map& f;

  type_ptr operator()(Sum s) const {
    s.annot = f(s.annot);
    s.variants = map_each(s.variants, [this](const variant& v) { return map_variant(f, v); });
    return make_type(std::move(s));
  }
  type_ptr operator()(Record r) const {
    r.annot = f(r.annot);
    r.fields = map_each(r.fields, [this](const field& x) { return map_field(f, x); });
    return make_type(std::move(r));
  }
  type_ptr operator()(Tuple t) const {
    t.annot = f(t.annot);
    t.cells = map_each(t.cells, [this](const cell& c) { return map_cell(f, c); });
    return make_type(std::move(t));
  }
  type_ptr operator()(Name n) const {
    n.annot = f(n.annot);
    n.inst.args = map_each(n.inst.args, [this](const type_ptr& a) { return map_type(f, a); });
    return make_type(std::move(n));
  }
  type_ptr operator()(Tvar v) const { return make_type(std::move(v)); }
  template <typename Unary>
  type_ptr operator()(Unary u) const {
    u.annot = f(u.annot);
    u.type = map_type(f, u.type);
    return make_type(std::move(u));
  }
};

type_ptr map_type(const annot_map& f, const type_ptr& e) {
  if (std::holds_alternative<Tvar>(*e)) return e;
  return std::visit(type_mapper{f}, *e);
}

}  // namespace

full_module map_all_annot(const annot_map& f, const full_module& m) {
  full_module out;
  out.body = map_each(m.body, [&f](const module_item& item) {
    type_def d = item.def;
    d.expr = map_type(f, d.expr);  // the right-hand side before the definition's annotation
    d.annot = f(d.annot);
    return module_item{std::move(d)};
  });
  out.head = module_head{m.head.loc, f(m.head.annot)};  // the head last of all
  return out;
}

}  // namespace ormel::ast

// The tree visitor with continuations.
#include <memory>

#include "ormel/ast.h"

namespace ormel::ast {

namespace {

// Holds the handlers; the function that visit returns shares it.
class walker {
 public:
  explicit walker(visit_handlers h) : h_(std::move(h)) {}

  void node(const ast_node& n) const {
    // The node is a variant of pointers: the type of the one it holds picks the reach overload,
    // and it must not be null.
    std::visit([this](const auto* x) { reach(*x); }, n);
  }

 private:
  visit_handlers h_;

  // A handler decides whether and when the walk goes below its node: if it never calls the
  // continuation, the whole subtree is skipped. The continuation holds a bare `this`, so it must
  // not be called once the walker is gone.
  template <typename T>
  void call(const visit_handler<T>& handler, const T& x) const {
    if (!handler) {
      children(x);
      return;
    }
    handler([this](const T& y) { children(y); }, x);
  }

  // Children are entered through reach, not children, so that a handler for their type comes
  // before their own subtree.
  void reach(const full_module& x) const { call(h_.full_module, x); }
  void reach(const module_head& x) const { call(h_.module_head, x); }
  void reach(const module_body& x) const { call(h_.module_body, x); }
  void reach(const module_item& x) const { call(h_.module_item, x); }
  void reach(const type_def& x) const { call(h_.type_def, x); }
  void reach(const type_expr& x) const { call(h_.type_expr, x); }
  void reach(const variant& x) const { call(h_.variant, x); }
  void reach(const cell& x) const { call(h_.cell, x); }
  void reach(const field& x) const { call(h_.field, x); }

  void children(const full_module& x) const {
    // The head's handler gets the empty continuation whether or not it is given.
    if (h_.module_head) h_.module_head([](const module_head&) {}, x.head);
    reach(x.body);
  }
  void children(const module_head&) const {}
  void children(const module_body& x) const {
    for (const auto& item : x) reach(item);
  }
  void children(const module_item& x) const { reach(x.def); }
  void children(const type_def& x) const { reach(*x.expr); }
  // A constructor without a payload ends the walk here; an inherit clause leads straight to its
  // type, so both kinds end up at the type_expr handler.
  void children(const variant& x) const {
    std::visit(overloaded{[this](const Variant& v) {
                            if (v.payload) reach(*v.payload);
                          },
                          [this](const Inherit& i) { reach(*i.type); }},
               x);
  }
  void children(const field& x) const {
    // One generic lambda serves both alternatives, as each keeps its type in a member of the same
    // name.
    std::visit([this](const auto& f) { reach(*f.type); }, x);
  }
  void children(const cell& x) const { reach(*x.type); }
  void children(const type_expr& x) const {
    std::visit(overloaded{[this](const Sum& s) {
                            for (const auto& v : s.variants) reach(v);
                          },
                          [this](const Record& r) {
                            for (const auto& f : r.fields) reach(f);
                          },
                          [this](const Tuple& t) {
                            for (const auto& c : t.cells) reach(c);
                          },
                          [this](const Name& n) {
                            for (const auto& a : n.inst.args) reach(*a);
                          },
                          [](const Tvar&) {}, [this](const auto& unary) { reach(*unary.type); }},
               x);
  }
};

}  // namespace

// Copies of the returned function share one walker, which lives as long as the last of them, so
// the handlers are moved in once and not copied again.
std::function<void(const ast_node&)> visit(visit_handlers handlers) {
  auto w = std::make_shared<const walker>(std::move(handlers));
  return [w](const ast_node& n) { w->node(n); };
}

}  // namespace ormel::ast

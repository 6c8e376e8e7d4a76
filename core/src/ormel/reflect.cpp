/*
 * Turns a schema tree into OCaml source text by mutual recursion between overloads of `print`,
 * which append to one string owned by the caller. print_full_module_def writes the bindings and
 * hands the head and each definition to these overloads. A node's parts are gathered with
 * tuple_of, and the tuple overload sends each part back to `print`, down to strings, kinds and
 * locations. Locations lose their contents, so the emitted expressions depend on the `let loc`
 * written ahead of them.
 */
#include "ormel/reflect.h"

#include <fmt/format.h>

#include <optional>
#include <tuple>
#include <utility>

#include "ormel/ast.h"
#include "ormel/quote.h"

namespace ormel::reflect {

namespace {

using ast::overloaded;

// Every value of the tree is written by an overload of `print`: a location as the bound name
// `loc`, a string as a string literal, a vector as a list and a std::tuple as a tuple, so that
// each node spells only the order of its parts.

// A value that may be absent: "None" or "Some (value)".
template <typename T>
struct maybe {
  // Borrowed from the tree, not owned; null means absent.
  const T* value;
};

// Declared ahead of the templates below, which find the overloads by ordinary lookup only.
void print(std::string& b, const ast::loc&);
void print(std::string& b, const std::string& s);
void print(std::string& b, const ast::ident& s);
void print(std::string& b, const std::optional<ast::ident>& value);
void print(std::string& b, const ast::annot_field& f);
void print(std::string& b, const ast::annot_section& s);
void print(std::string& b, const ast::annot_fields& fields);
void print(std::string& b, const ast::annot& a);
void print(std::string& b, const ast::type_expr& e);
void print(std::string& b, const ast::type_ptr& e);
void print(std::string& b, const ast::cell& c);
void print(std::string& b, const ast::variant& v);
void print(std::string& b, const ast::field& f);
void print(std::string& b, ast::field_kind k);
void print(std::string& b, const ast::type_def& d);

template <typename T>
void print(std::string& b, maybe<T> m) {
  if (m.value == nullptr) {
    b += "None";
    return;
  }
  // The parentheses keep a payload such as `Tvar (...) a single argument of Some.
  b += "Some (";
  print(b, *m.value);
  b += ")";
}

// Every element, nested lists included, is followed by ";\n".
template <typename Items>
void print_list(std::string& b, const Items& items) {
  // OCaml accepts a separator after the last element, so that one needs no special case; an empty
  // list gives [].
  b += "[";
  for (const auto& item : items) {
    print(b, item);
    b += ";\n";
  }
  b += "]";
}

template <typename T>
void print(std::string& b, const std::vector<T>& items) {
  print_list(b, items);
}

template <typename T>
void print(std::string& b, const ast::shared_array<T>& items) {
  print_list(b, items);
}

void print(std::string& b, const ast::annot_fields& fields) { print_list(b, fields); }

void print(std::string& b, const ast::annot& a) { print_list(b, a); }

// Must stay below the list templates: a part that is a vector or shared_array is looked up from
// here, and argument-dependent lookup does not search this namespace for those types.
template <typename... T>
void print(std::string& b, const std::tuple<T...>& parts) {
  b += "(";
  std::apply(
      [&](const auto&... part) {
        // The first exchange yields the empty string and later ones a comma; the fold runs left to
        // right, so three parts give (a, b, c).
        const char* separator = "";
        ((b += std::exchange(separator, ", "), print(b, part)), ...);
      },
      parts);
  b += ")";
}

// Holds references, not copies, so the result must be used within the full expression that builds
// it: kept in a variable, it would dangle on temporaries such as a nested tuple_of.
template <typename... T>
std::tuple<const T&...> tuple_of(const T&... parts) {
  return {parts...};
}

// A polymorphic variant whose argument is the tuple of the parts: "`Tag (part, ...)".
template <typename... T>
void print_tagged(std::string& b, const char* tag, const T&... parts) {
  b += fmt::format("`{} ", tag);
  print(b, tuple_of(parts...));
}

void print(std::string& b, const ast::loc&) { b += "loc"; }

void print(std::string& b, const std::string& s) { b += quote(s); }

void print(std::string& b, const ast::ident& s) { print(b, s.str()); }

void print(std::string& b, const std::optional<ast::ident>& value) {
  print(b, maybe<ast::ident>{value ? &*value : nullptr});
}

void print(std::string& b, const ast::annot_field& f) {
  print(b, tuple_of(f.name, tuple_of(f.loc, f.value)));
}

void print(std::string& b, const ast::annot_section& s) {
  print(b, tuple_of(s.name, tuple_of(s.loc, s.fields)));
}

// Dereferences unconditionally, so the pointer must not be null; a payload that may be missing
// goes through maybe instead.
void print(std::string& b, const ast::type_ptr& e) { print(b, *e); }

void print(std::string& b, const ast::cell& c) { print(b, tuple_of(c.loc, c.type, c.annot)); }

void print(std::string& b, const ast::Inherit& i) { print_tagged(b, "Inherit", i.loc, i.type); }

// A case A with no annotation and no payload comes out as `Variant (loc, ("A", []), None).
void print(std::string& b, const ast::variant& v) {
  std::visit(overloaded{[&](const ast::Variant& x) {
                          print_tagged(b, "Variant", x.loc, tuple_of(x.name, x.annot),
                                       maybe<ast::type_expr>{x.payload.get()});
                        },
                        [&](const ast::Inherit& x) { print(b, x); }},
             v);
}

// There is no default: a kind without a case here would append nothing and leave a gap in its
// field's tuple.
void print(std::string& b, ast::field_kind k) {
  switch (k) {
    case ast::field_kind::Required:
      b += "`Required";
      return;
    case ast::field_kind::Optional:
      b += "`Optional";
      return;
    case ast::field_kind::With_default:
      b += "`With_default";
      return;
  }
}

void print(std::string& b, const ast::field& f) {
  std::visit(overloaded{[&](const ast::Field& x) {
                          print_tagged(b, "Field", x.loc, tuple_of(x.name, x.kind, x.annot),
                                       x.type);
                        },
                        [&](const ast::Inherit& x) { print(b, x); }},
             f);
}

void print(std::string& b, const ast::type_expr& e) {
  std::visit(
      overloaded{
          [&](const ast::Sum& x) { print_tagged(b, "Sum", x.loc, x.variants, x.annot); },
          [&](const ast::Record& x) { print_tagged(b, "Record", x.loc, x.fields, x.annot); },
          [&](const ast::Tuple& x) { print_tagged(b, "Tuple", x.loc, x.cells, x.annot); },
          [&](const ast::List& x) { print_tagged(b, "List", x.loc, x.type, x.annot); },
          [&](const ast::Option& x) { print_tagged(b, "Option", x.loc, x.type, x.annot); },
          [&](const ast::Nullable& x) { print_tagged(b, "Nullable", x.loc, x.type, x.annot); },
          [&](const ast::Shared& x) { print_tagged(b, "Shared", x.loc, x.type, x.annot); },
          [&](const ast::Wrap& x) { print_tagged(b, "Wrap", x.loc, x.type, x.annot); },
          [&](const ast::Name& x) {
            // The instance is a triple with a location of its own, so int without arguments or
            // annotation becomes `Name (loc, (loc, "int", []), []).
            print_tagged(b, "Name", x.loc, tuple_of(x.inst_loc(), x.inst.name, x.inst.args),
                         x.annot);
          },
          [&](const ast::Tvar& x) { print_tagged(b, "Tvar", x.loc, x.name); }},
      static_cast<const ast::type_expr_variant&>(e));
}

void print(std::string& b, const ast::type_def& d) {
  print_tagged(b, "Type", d.loc, tuple_of(d.name, d.param.to_vector(), d.annot), d.expr);
}

}  // namespace

void print_full_module_def(std::string& b, const std::string& name, const ast::full_module& m) {
  b += fmt::format("let {}_head : Ast.module_head =\n  let loc = Ast.dummy_loc in\n  ", name);
  print(b, tuple_of(m.head.loc, m.head.annot));
  b += "\n";
  // `loc` is bound again because the head's `let ... in` reaches no further than the head's own
  // definition.
  b += fmt::format("let {}_body : Ast.module_body =\n  let loc = Ast.dummy_loc in\n[\n", name);
  for (const ast::module_item& item : m.body) {
    print(b, item.def);
    b += ";\n";
  }
  b += "]\n";
  // Written last because OCaml resolves names in order, and these bindings refer to the head and
  // body above.
  b += fmt::format(
      "\n\nlet {0} = {0}_body (* for backward compatibility with ormel <= 1.0.1 *)\n"
      "let {0}_full : Ast.full_module =\n  ({0}_head, {0}_body)\n",
      name);
}

}  // namespace ormel::reflect

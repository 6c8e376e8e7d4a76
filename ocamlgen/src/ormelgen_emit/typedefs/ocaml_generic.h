// The operations of the OCaml module that are generic over the target: function templates over
// the mapping trees of any target's representations. Included by ocaml.h only.
#pragma once

#include <stdexcept>

#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::ocaml {

namespace detail {

// An ordinary function, not a template, because the text depends only on the integer kind and not
// on the target's R.
std::string implicit_int_default(ocaml_int k);

// Raised when a tree's representations do not fit its nodes. It carries no source location, unlike
// the error::error calls below, which point into the schema. Being noreturn, it can end a function
// that must return a value.
[[noreturn]] inline void broken(const char* what) {
  throw std::logic_error(std::string("Ocaml: ") + what);
}

// Callers name Repr and let Slot be deduced. The result refers into the slot itself, so it must
// not outlive the mapping node that holds it. A slot with another representation throws and never
// yields null.
template <class Repr, class Slot>
const Repr& repr_as(const Slot& r, const char* what) {
  const auto* found = mapping::get_if<Repr>(&r);
  if (!found) broken(what);
  return *found;
}

}  // namespace detail

// The answer depends on the node and its OCaml representation together: a Bool node whose slot
// does not hold repr::Bool has no implicit default. Names are not followed here, so a caller that
// wants the default behind a type name must dereference first, as creator_default does.
template <class R>
std::optional<std::string> get_implicit_ocaml_default(const mapping::mapping<R>& m) {
  namespace mp = mapping;
  // The typed lambdas win over the generic one for their own nodes. Sums, records, tuples, wraps,
  // names and the remaining nodes fall to the generic one and have no default.
  return std::visit(overloaded{
                        [](const mp::Unit<R>& n) -> std::optional<std::string> {
                          if (mapping::holds_alternative<repr::Unit>(n.ocaml_repr)) return "()";
                          return std::nullopt;
                        },
                        [](const mp::Bool<R>& n) -> std::optional<std::string> {
                          if (mapping::holds_alternative<repr::Bool>(n.ocaml_repr)) return "false";
                          return std::nullopt;
                        },
                        [](const mp::Int<R>& n) -> std::optional<std::string> {
                          if (const auto* k = mapping::get_if<repr::Int>(&n.ocaml_repr))
                            return detail::implicit_int_default(k->kind);
                          return std::nullopt;
                        },
                        [](const mp::Float<R>& n) -> std::optional<std::string> {
                          if (mapping::holds_alternative<repr::Float>(n.ocaml_repr)) return "0.0";
                          return std::nullopt;
                        },
                        [](const mp::String<R>& n) -> std::optional<std::string> {
                          if (mapping::holds_alternative<repr::String>(n.ocaml_repr)) return "\"\"";
                          return std::nullopt;
                        },
                        [](const mp::List<R>& n) -> std::optional<std::string> {
                          // Only the kind List gives the list literal; any other kind gets the
                          // empty array.
                          if (const auto* k = mapping::get_if<repr::List>(&n.ocaml_repr))
                            return k->kind == ocaml_list::List ? "[]" : "[||]";
                          return std::nullopt;
                        },
                        [](const mp::Option<R>& n) -> std::optional<std::string> {
                          if (mapping::holds_alternative<repr::Option>(n.ocaml_repr)) return "None";
                          return std::nullopt;
                        },
                        [](const mp::Nullable<R>& n) -> std::optional<std::string> {
                          if (mapping::holds_alternative<repr::Nullable>(n.ocaml_repr)) return "None";
                          return std::nullopt;
                        },
                        [](const auto&) -> std::optional<std::string> { return std::nullopt; },
                    },
                    m.base());
}

// Removes exactly one layer, so an int option option gives int option. Callers pass a dereferenced
// mapping; a Name that is still there is reported by its name, and any other node, a wrap around
// an option included, is an error too.
template <class R>
mapping::ptr<R> unwrap_option(const mapping::ptr<R>& m) {
  if (const auto* o = std::get_if<mapping::Option<R>>(&m->base())) return o->elt;
  if (const auto* n = std::get_if<mapping::Nullable<R>>(&m->base())) return n->elt;
  if (const auto* n = std::get_if<mapping::Name<R>>(&m->base()))
    error::error(n->loc, "Not an option type: " + n->name);
  error::error(mapping::loc_of_mapping(*m), "Not an option type");
}

// Declared ahead because the variant and field conversions below call it and it calls them in
// turn.
template <class R>
expr_ptr ocaml_of_expr_mapping(const mapping::mapping<R>& m);

// A constructor without an argument gets a null type, which the printer tests before it writes
// "of".
template <class R>
ocaml_variant_expr ocaml_of_variant_mapping(const mapping::variant_mapping<R>& v) {
  const auto& r = detail::repr_as<repr::Variant>(v.ocaml_repr, "variant representation");
  return {r.variant.cons, v.arg ? ocaml_of_expr_mapping(*v.arg) : nullptr, r.variant.doc};
}

// The field's kind and default are not carried over: an optional field keeps its full type here,
// such as int option. Only creator_decl strips the option.
template <class R>
ocaml_field_expr ocaml_of_field_mapping(const mapping::field_mapping<R>& f) {
  const auto& r = detail::repr_as<repr::Field>(f.ocaml_repr, "field representation");
  return {r.field.fname, r.field.mutable_, ocaml_of_expr_mapping(*f.value), r.field.doc};
}

// Builds the expression tree that the printer lays out. A Name node yields its name and converted
// arguments without looking up the definition, which is why recursive types terminate.
template <class R>
expr_ptr ocaml_of_expr_mapping(const mapping::mapping<R>& m) {
  namespace mp = mapping;
  auto name = [](std::string text, std::vector<expr_ptr> args = {}) {
    return std::make_shared<const ocaml_expr>(Name{std::move(text), std::move(args)});
  };
  // There is no generic lambda here, so a node type added to the mapping fails to compile until it
  // gets a case. All cases must return the same pointer type, as std::visit requires.
  return std::visit(
      overloaded{
          [&](const mp::Unit<R>&) { return name("unit"); },
          [&](const mp::Bool<R>&) { return name("bool"); },
          [&](const mp::Int<R>& n) {
            return name(ocaml_int_type(
                detail::repr_as<repr::Int>(n.ocaml_repr, "int representation").kind));
          },
          [&](const mp::Float<R>&) { return name("float"); },
          [&](const mp::String<R>&) { return name("string"); },
          [&](const mp::Abstract<R>&) { return name("Yojson.Safe.t"); },
          [&](const mp::Sum<R>& n) {
            const auto kind = detail::repr_as<repr::Sum>(n.ocaml_repr, "sum representation").kind;
            std::vector<ocaml_variant_expr> variants;
            for (const auto& v : n.variants) variants.push_back(ocaml_of_variant_mapping(v));
            return std::make_shared<const ocaml_expr>(Sum{kind, std::move(variants)});
          },
          [&](const mp::Record<R>& n) {
            // Called only for its check: the result is dropped, but a record node with another
            // representation throws.
            detail::repr_as<repr::Record>(n.ocaml_repr, "record representation");
            std::vector<ocaml_field_expr> fields;
            for (const auto& f : n.fields) fields.push_back(ocaml_of_field_mapping(f));
            return std::make_shared<const ocaml_expr>(
                Record{ocaml_record::Record, std::move(fields)});
          },
          [&](const mp::Tuple<R>& n) {
            std::vector<expr_ptr> elements;
            for (const auto& c : n.cells) elements.push_back(ocaml_of_expr_mapping(*c.value));
            return std::make_shared<const ocaml_expr>(Tuple{std::move(elements)});
          },
          [&](const mp::List<R>& n) {
            const auto kind = detail::repr_as<repr::List>(n.ocaml_repr, "list representation").kind;
            return name(ocaml_list_type(kind), {ocaml_of_expr_mapping(*n.elt)});
          },
          [&](const mp::Option<R>& n) { return name("option", {ocaml_of_expr_mapping(*n.elt)}); },
          [&](const mp::Nullable<R>& n) { return name("option", {ocaml_of_expr_mapping(*n.elt)}); },
          // A wrap shows its OCaml type when annotated, else it is invisible.
          [&](const mp::Wrap<R>& n) {
            // With an annotated type the inner element is not visited at all, so its own
            // representations are not checked.
            const auto& w = detail::repr_as<repr::Wrap>(n.ocaml_repr, "wrap representation");
            if (w.wrap) return name(w.wrap->t);
            return ocaml_of_expr_mapping(*n.elt);
          },
          [&](const mp::Name<R>& n) {
            std::vector<expr_ptr> args;
            for (const auto& a : n.args) args.push_back(ocaml_of_expr_mapping(*a));
            return name(n.name, std::move(args));
          },
          [&](const mp::External<R>& n) {
            const auto& e =
                detail::repr_as<repr::External>(n.ocaml_repr, "external representation");
            std::vector<expr_ptr> args;
            for (const auto& a : n.args) args.push_back(ocaml_of_expr_mapping(*a));
            // A types module M and a type name t give the single name "M.t", applied to the
            // arguments in their order.
            return name(e.types_module + "." + e.type_name, std::move(args));
          },
          [&](const mp::Tvar<R>& n) { return std::make_shared<const ocaml_expr>(Tvar{n.name}); },
      },
      m.base());
}

namespace detail {

// Appends the type of m when it is made of names applied to at most one argument each (int,
// string list, r1 option): one line that nothing can break, the same text as the layout
// engine's. False, with part of the text appended, for any other type.
template <class R>
bool append_name_type(std::string& out, const mapping::mapping<R>& m) {
  namespace mp = mapping;
  const auto applied = [&](const std::vector<mp::ptr<R>>& args, std::string_view name) {
    // The size test comes first, so two or more arguments fail before anything is written. A
    // single argument is written ahead of the name, since OCaml applies types in postfix: "r1",
    // then " option".
    if (args.size() > 1 || (args.size() == 1 && !append_name_type(out, *args[0]))) return false;
    if (!args.empty()) out += ' ';
    out += name;
    return true;
  };
  const auto unary = [&](const mp::ptr<R>& elt, std::string_view name) {
    if (!append_name_type(out, *elt)) return false;
    out += ' ';
    out += name;
    return true;
  };
  return std::visit(
      overloaded{
          [&](const mp::Unit<R>&) { return out += "unit", true; },
          [&](const mp::Bool<R>&) { return out += "bool", true; },
          [&](const mp::Int<R>& n) {
            out += ocaml_int_type(repr_as<repr::Int>(n.ocaml_repr, "int representation").kind);
            return true;
          },
          [&](const mp::Float<R>&) { return out += "float", true; },
          [&](const mp::String<R>&) { return out += "string", true; },
          [&](const mp::Abstract<R>&) { return out += "Yojson.Safe.t", true; },
          [&](const mp::List<R>& n) {
            return unary(n.elt, ocaml_list_type(
                                    repr_as<repr::List>(n.ocaml_repr, "list representation").kind));
          },
          [&](const mp::Option<R>& n) { return unary(n.elt, "option"); },
          [&](const mp::Nullable<R>& n) { return unary(n.elt, "option"); },
          [&](const mp::Wrap<R>& n) {
            const auto& w = repr_as<repr::Wrap>(n.ocaml_repr, "wrap representation");
            if (!w.wrap) return append_name_type(out, *n.elt);
            out += w.wrap->t;
            return true;
          },
          [&](const mp::Name<R>& n) { return applied(n.args, n.name); },
          [&](const mp::External<R>& n) {
            const auto& e = repr_as<repr::External>(n.ocaml_repr, "external representation");
            // The joined string is a temporary seen through a string_view. It lives until applied
            // returns, so applied must not keep the view.
            return applied(n.args, e.types_module + "." + e.type_name);
          },
          [&](const mp::Tvar<R>& n) {
            out += '\'';
            out += n.name;
            return true;
          },
          [](const auto&) { return false; },
      },
      m.base());
}

// The value of a field with a default: its own, else the implicit one of its type.
template <class R>
std::string creator_default(const mapping::deref_fn<R>& deref,
                            const mapping::field_mapping<R>& field, const ocaml_field& f) {
  // The field's own default wins and is used verbatim, without a check against the type.
  if (f.default_) return *f.default_;
  // Dereferencing lets a field whose type is a name for bool still find "false".
  if (auto value = get_implicit_ocaml_default(*deref(field.value))) return std::move(*value);
  error::error(field.loc, "Missing default field value");
}

}  // namespace detail

template <class R>
void append_ocaml_type(std::string& out, const mapping::mapping<R>& m) {
  // The buffer may already hold the caller's text, such as "?x: ". Cutting back to this size
  // before the slow path keeps that prefix and drops whatever the quick attempt added.
  const auto start = out.size();
  if (detail::append_name_type(out, m)) return;
  out.resize(start);
  out += ocaml_of_expr(*ocaml_of_expr_mapping(m));
}

// Gives the labelled argument as a signature shows it. For a field x this is "x: int" when
// required, and "?x: int" when it is optional with type int option or has a default. It must agree
// with creator_param on which arguments are optional.
template <class R>
std::string creator_decl(const mapping::deref_fn<R>& deref, const mapping::field_mapping<R>& field) {
  const auto& f = detail::repr_as<repr::Field>(field.ocaml_repr, "field representation").field;
  std::string decl;
  switch (field.kind) {
    case ormel::ast::field_kind::Required:
      decl = f.fname + ": ";
      append_ocaml_type(decl, *field.value);
      return decl;
    case ormel::ast::field_kind::Optional:
      decl = "?" + f.fname + ": ";
      // OCaml's "?" already makes the argument an option inside the function, so the declared type
      // must lose that layer. Dereferencing first finds an option hidden behind a type name.
      append_ocaml_type(decl, *unwrap_option<R>(deref(field.value)));
      return decl;
    case ormel::ast::field_kind::With_default:
      // The value is not needed in a signature; the call makes a missing default fail here just as
      // it does in creator_param.
      detail::creator_default(deref, field, f);
      decl = "?" + f.fname + ": ";
      append_ocaml_type(decl, *field.value);
      return decl;
  }
  // Reached only if the kind holds none of the enumerators above.
  detail::broken("field kind");
}

// The same argument as the function's definition binds it: "~x", "?x", or for a bool without its
// own default "?(x = false)".
template <class R>
std::string creator_param(const mapping::deref_fn<R>& deref,
                          const mapping::field_mapping<R>& field) {
  const auto& f = detail::repr_as<repr::Field>(field.ocaml_repr, "field representation").field;
  switch (field.kind) {
    case ormel::ast::field_kind::Required:
      return "~" + f.fname;
    case ormel::ast::field_kind::Optional:
      // Only the check matters: an optional field whose type is not an option is refused here too.
      unwrap_option<R>(deref(field.value));
      return "?" + f.fname;
    case ormel::ast::field_kind::With_default:
      return "?(" + f.fname + " = " + detail::creator_default(deref, field, f) + ")";
  }
  detail::broken("field kind");
}

}  // namespace ormelgen_emit::ocaml

// Schema type expressions turned into OCaml type expressions for one target.
#include <algorithm>

#include "ormel/doc.h"
#include "ormel/failure.h"
#include "ormelgen_emit/typedefs/ocaml.h"

namespace ormelgen_emit::ocaml {

namespace ast = ormel::ast;

namespace {

// The nodes are made mutable, so that an application can take over its argument's node.
using node = std::shared_ptr<ocaml_expr>;
template <class Node>
node make(Node&& n) {
  return std::make_shared<ocaml_expr>(std::forward<Node>(n));
}

node map(target t, const std::vector<std::string>& type_params, const ast::type_expr& e, names how);

// `name` applied to one argument. Joined, an argument that is a name without arguments or a
// variable becomes a name of the application's text ("string list"): the engine lays both
// out alike, as neither can break, and the node of the argument is the only one made.
node apply(std::string name, node arg, names how) {
  if (how == names::Joined) {
    if (auto* n = std::get_if<Name>(arg.get()); n && n->args.empty()) {
      n->name += ' ';
      n->name += name;
      return arg;
    }
    if (const auto* v = std::get_if<Tvar>(arg.get())) {
      auto text = "'" + v->name + " " + name;
      *arg = Name{std::move(text), {}};
      return arg;
    }
  }
  std::vector<expr_ptr> args;
  args.push_back(std::move(arg));
  return make(Name{std::move(name), std::move(args)});
}

// OCaml writes a record only as a type definition or a classic variant's argument, and a
// classic sum only as a type definition: anywhere else the schema's type has no OCaml form.
// Nor has an empty sum: `[ ] list` or `[ `A of [ ] ]` is a syntax error, and only a whole
// definition has a form (type e = |).
node map_inner(target t, const ast::type_expr& e, bool record_allowed, names how) {
  if (const auto* r = std::get_if<ast::Record>(&e);
      r && !record_allowed && get_ocaml_record(t, r->annot) == ocaml_record::Record)
    error::error(r->loc,
                 "Anonymous records are only allowed as type definitions or as arguments of "
                 "classic variants (not valid in OCaml); use a named record type instead");
  if (const auto* s = std::get_if<ast::Sum>(&e)) {
    // Whichever its kind, an empty sum's only form is a named one.
    if (s->variants.empty())
      error::error(s->loc,
                   "Empty sum inside a type expression (not valid in OCaml); use a named type "
                   "instead");
    if (get_ocaml_sum(t, s->annot) == ocaml_sum::Classic) {
      // A polymorphic variant cannot take an inline record.
      const bool poly_fits = std::ranges::none_of(s->variants, [](const ast::variant& v) {
        const auto* variant = std::get_if<ast::Variant>(&v);
        return variant && variant->payload &&
               std::holds_alternative<ast::Record>(*variant->payload);
      });
      error::error(s->loc, std::string("Classic variants are only allowed as type definitions "
                                       "(not valid in OCaml); use a named type") +
                               (poly_fits ? " or a polymorphic variant instead" : " instead"));
    }
  }
  return map(t, {}, e, how);
}

ocaml_variant_expr map_variant(ocaml_sum kind, target t, const ast::variant& v, names how) {
  const auto* variant = std::get_if<ast::Variant>(&v);
  if (!variant) detail::broken("inherit clause in a sum");
  if (kind == ocaml_sum::Poly && variant->payload &&
      std::holds_alternative<ast::Record>(*variant->payload))
    error::error(variant->loc,
                 "Inline records are not allowed in polymorphic variants (not valid in OCaml)");
  auto cons = get_ocaml_cons(t, variant->name, variant->annot);
  // Generated code builds and matches options with the bare constructors, which such a
  // definition would take over.
  if (kind == ocaml_sum::Classic && (cons == "None" || cons == "Some"))
    error::error(variant->loc, "The classic variant " + cons +
                                   " would hide the option constructor of the same name in the "
                                   "generated OCaml; use another name or a polymorphic variant");
  auto doc = ormel::doc::get_doc(variant->loc, variant->annot);
  return {std::move(cons), variant->payload ? map_inner(t, *variant->payload, true, how) : nullptr,
          std::move(doc)};
}

ocaml_field_expr map_field(target t, const std::string& prefix, const ast::field& f, names how) {
  const auto* field = std::get_if<ast::Field>(&f);
  if (!field) detail::broken("inherit clause in a record");
  auto name = get_ocaml_fname(t, prefix, field->name, field->annot);
  if (is_ocaml_keyword(name))
    error::error(field->loc,
                 "\"" + name + "\" cannot be used as field name (reserved OCaml keyword)");
  auto text = name == field->name ? std::move(name) : name + " (*ormel " + field->name + " *)";
  const bool is_mutable = get_ocaml_mutable(t, field->annot);
  auto doc = ormel::doc::get_doc(field->loc, field->annot);
  return {std::move(text), is_mutable, map_inner(t, *field->type, false, how), std::move(doc)};
}

std::string name_text(target t, const ast::Name& n) {
  const auto& name = n.inst.name;
  if (name == "int") return ocaml_int_type(get_ocaml_int(t, n.annot));
  if (name == "abstract") return "Yojson.Safe.t";
  return name.str();
}

node map(target t, const std::vector<std::string>& type_params, const ast::type_expr& e,
         names how) {
  auto element = [&](const ast::type_ptr& inner) { return map_inner(t, *inner, false, how); };
  return std::visit(
      overloaded{
          [&](const ast::Sum& s) {
            const auto kind = ocaml_sum_kind(t, s);
            std::vector<ocaml_variant_expr> variants;
            variants.reserve(s.variants.size());
            for (const auto& v : s.variants) variants.push_back(map_variant(kind, t, v, how));
            return make(Sum{kind, std::move(variants)});
          },
          [&](const ast::Record& r) {
            const auto kind = get_ocaml_record(t, r.annot);
            const auto prefix = get_ocaml_field_prefix(t, r.annot);
            if (r.fields.empty()) error::error(r.loc, "Empty record (not valid in OCaml)");
            std::vector<ocaml_field_expr> fields;
            fields.reserve(r.fields.size());
            for (const auto& f : r.fields) fields.push_back(map_field(t, prefix, f, how));
            return make(Record{kind, std::move(fields)});
          },
          [&](const ast::Tuple& tu) {
            std::vector<expr_ptr> elements;
            elements.reserve(tu.cells.size());
            for (const auto& c : tu.cells) elements.push_back(element(c.type));
            return make(Tuple{std::move(elements)});
          },
          [&](const ast::List& l) {
            const auto kind = get_ocaml_list(t, l.annot);
            // A BuckleScript build has no native runtime library: its -bs module says array,
            // the type that Ormelgen_runtime.Util.ocaml_array of the -t module stands for.
            auto name = t == target::Bucklescript && kind == ocaml_list::Array
                            ? std::string("array")
                            : ocaml_list_type(kind);
            return apply(std::move(name), element(l.type), how);
          },
          [&](const ast::Option& o) { return apply("option", element(o.type), how); },
          [&](const ast::Nullable& n) { return apply("option", element(n.type), how); },
          [&](const ast::Shared&) -> node { throw ormel::Failure("Sharing is not supported"); },
          [&](const ast::Wrap& w) {
            if (const auto wrap = get_ocaml_wrap(type_params, t, w.loc, w.annot))
              return make(Name{wrap->t, {}});
            return element(w.type);
          },
          [&](const ast::Name& n) {
            auto text = name_text(t, n);
            if (n.inst.args.size() == 1)
              return apply(std::move(text), element(n.inst.args[0]), how);
            std::vector<expr_ptr> args;
            args.reserve(n.inst.args.size());
            for (const auto& a : n.inst.args) args.push_back(element(a));
            return make(Name{std::move(text), std::move(args)});
          },
          [&](const ast::Tvar& v) { return make(Tvar{v.name}); },
      },
      static_cast<const ast::type_expr_variant&>(e));
}

}  // namespace

expr_ptr map_expr(target t, const std::vector<std::string>& type_params, const ast::type_expr& e,
                  names how) {
  return map(t, type_params, e, how);
}

}  // namespace ormelgen_emit::ocaml

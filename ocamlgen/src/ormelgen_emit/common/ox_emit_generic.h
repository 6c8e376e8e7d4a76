// The operations of Ox_emit that are generic over the target: function templates over the
// mapping trees of any target's representations. Included by ox_emit.h only.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "ormel/doc.h"
#include "ormel/json.h"
#include "ormel/json_null.h"
#include "ormel/type_map.h"

namespace ormelgen_emit::ox_emit {

// A null `value` in the result is meaningful: the functions below test `d.value` and pass over
// such a definition when they register names, collect types or choose what the interface shows.
template <class R, class MapExpr>
mapping::def<R> def_of_ormel(const ormel::ast::type_def& d, ocaml::target t,
                             const typename mapping::target_part<R>::def& def_repr,
                             const typename R::target& external_repr,
                             const MapExpr& mapping_of_expr,
                             const ormel::expand::type_origins& origins) {
  const bool predef = ocaml::get_ocaml_predef(t, d.annot);
  auto doc = ormel::doc::get_doc(d.loc, d.annot);
  mapping::ptr<R> value;
  // The origins are asked as well as the body, since an expanded definition may be abstract too
  // and must still get a mapping. Only an abstract body under a name of the schema goes on to the
  // module annotation.
  if (!mapping::is_abstract(*d.expr) || origins.find(d.name) != origins.end()) {
    value = mapping_of_expr(*d.expr);
  } else if (const auto m = ocaml::get_ocaml_module_and_t(t, d.name, d.annot)) {
    std::vector<mapping::ptr<R>> args;
    // The External node is applied to the definition's own variables in their declared order, so a
    // definition of ('a, 'b) t passes 'a, then 'b.
    for (const std::string_view p : d.param)
      args.push_back(mapping::make<R>(mapping::Tvar<R>{d.loc, std::string(p)}));
    const auto& [types_module, functions_module, type_name] = *m;
    value = mapping::make<R>(mapping::External<R>{
        d.loc, d.name, std::move(args),
        ocaml::repr::External{types_module, functions_module, type_name}, external_repr});
  }
  return {d.loc,   d.name, d.param.to_vector(), value, ocaml::repr::Def{{predef, std::move(doc)}},
          def_repr};
}

template <class R>
std::optional<std::string> default_value(const mapping::field_mapping<R>& f,
                                         const mapping::deref_fn<R>& deref) {
  // Another representation in this slot is a mistake in the mapping, not in the schema, hence an
  // exception without a location.
  const auto* r = mapping::get_if<ocaml::repr::Field>(&f.ocaml_repr);
  if (!r) throw std::logic_error("Ox_emit.default_value");
  switch (f.kind) {
    case ormel::ast::field_kind::Required:
      return std::nullopt;
    case ormel::ast::field_kind::Optional:
      return "None";
    case ormel::ast::field_kind::With_default:
      break;
  }
  // A written default wins. The implicit one is sought on the dereferenced mapping, so that a
  // field typed by a name is judged by the body the name stands for.
  if (r->field.default_) return r->field.default_;
  if (auto implicit = ocaml::get_implicit_ocaml_default(*deref(f.value))) return implicit;
  error::error(f.loc, "Missing default field value");
}

template <class R>
bool is_string(const mapping::deref_fn<R>& deref, const mapping::ptr<R>& m) {
  // The test is on the node that `unwrap` reaches through `deref`, not on `m`, which may be no
  // more than a name for the string type.
  return std::holds_alternative<mapping::String<R>>(mapping::unwrap(deref, m)->base());
}

// The entries point into `fields` and hold views of its names, so that vector must outlive the
// result and stay unchanged while the result is in use.
template <class R>
std::vector<json_field_info<R>> get_fields(const mapping::deref_fn<R>& deref,
                                           const std::vector<mapping::field_mapping<R>>& fields) {
  std::vector<json_field_info<R>> infos;
  infos.reserve(fields.size());
  for (const auto& f : fields) {
    const auto* ocaml_field = mapping::get_if<ocaml::repr::Field>(&f.ocaml_repr);
    const auto* json_field = mapping::get_if<ormel::json::repr::Field>(&f.target_repr);
    if (!ocaml_field || !json_field) throw std::logic_error("Ox_emit.get_fields");
    // `optional` covers With_default too: a field with the default 0 gives "0" and true, an
    // Optional one "None" and true, a Required one no default and false.
    infos.push_back({&f, ocaml_field->field.fname, json_field->field.json_fname,
                     default_value(f, deref), f.kind != ormel::ast::field_kind::Required,
                     json_field->field.json_unwrapped, json_field->own_null});
  }
  return infos;
}

template <class R>
std::pair<mapping::ptr<R>, mapping::ptr<R>> get_assoc_type(const mapping::deref_fn<R>& deref,
                                                           const ormel::ast::loc& l,
                                                           const mapping::ptr<R>& element) {
  // The element may be a name, so it is dereferenced before its shape is tested. For (string *
  // int) list the result is the mappings of string and int; a tuple of three cells is refused.
  const auto pair = deref(element);
  const auto* tuple = std::get_if<mapping::Tuple<R>>(&pair->base());
  if (!tuple || tuple->cells.size() != 2 ||
      !mapping::holds_alternative<ocaml::repr::Tuple>(tuple->ocaml_repr) ||
      !mapping::holds_alternative<ormel::json::repr::Tuple>(tuple->target_repr))
    error::error(l, "Expected due to <json repr=\"object\">: (string * _) list");
  const auto& key = tuple->cells[0].value;
  if (!is_string(deref, key)) error::error(l, "Due to <json repr=\"object\"> keys must be strings");
  return {key, tuple->cells[1].value};
}

template <class R>
std::string get_full_type_name(const mapping::def<R>& d) {
  std::string text;
  append_full_type_name(text, d.params, d.name);
  return text;
}

template <class R>
std::string_view variant_match_attr(const std::vector<mapping::variant_mapping<R>>& variants) {
  // The size test guards `std::next`, which may not step past the end of an empty vector. A | B of
  // t gives the attribute, A of t | B does not.
  const bool later_payload =
      variants.size() > 1 && std::any_of(std::next(variants.begin()), variants.end(),
                                         [](const auto& v) { return v.arg != nullptr; });
  return later_payload ? "[@warning \"-56\"]" : "";
}

template <class R, class Origins>
std::string get_type_constraint(const Origins& origins, const mapping::def<R>& d) {
  const auto found = origins.find(d.name);
  if (found == origins.end()) return get_full_type_name(d);
  // The name of an expanded type is replaced by its constructor with one wildcard per argument: t
  // at two arguments gives (_, _) t, and OCaml infers the rest.
  const auto& [constructor, args] = found->second;
  return ocaml::type_application(std::vector<std::string>(args.size(), "_"), constructor);
}

template <class R, class Interface>
prepared<R> prepare(const settings& s, const ormel::annot::annot_schema& schema, ocaml::target t,
                    ocaml_files& files, const Interface& interface_functions) {
  auto [module, unused_origins] = load(s, schema);
  std::optional<ormel::json_null::nulls> nulls;
  // The check needs the body before expansion and before it is sorted. For the other targets
  // `nulls` stays empty.
  if (t == ocaml::target::Json || t == ocaml::target::Bucklescript)
    nulls = ormel::json_null::refuse_ambiguous_nullables(module.body, names_other_module(t));
  auto groups1 = sort_body(module.body, s.all_rec);
  // Both texts start with the type definitions: printed first, so that each text can go to its
  // file as it is made, but their failure is raised in its turn.
  std::exception_ptr typedefs_failure;
  text_ahead intf(files.interface_file());
  text_out impl(files.implementation_file());
  try {
    const auto start =
        preamble(s, ocaml::ocaml_of_ormel(s.pp_convs, t, s.type_aliases, module.head, groups1));
    intf.add([&](std::string& text) { text += start; });
    impl += start;
  } catch (...) {
    typedefs_failure = std::current_exception();
  }
  // This runs even when the type definitions failed. A failure of its own leaves at once and is
  // then the one reported.
  interface_functions(groups1, intf);
  // Nothing reads the schema as written any more: the expansion lets its trees go as it
  // replaces them.
  std::exchange(groups1, {});
  auto [body2, origins] =
      ormel::expand::expand_module_body(std::move(module.body), "_", true, false);
  auto groups2 = sort_body(std::exchange(body2, {}), s.all_rec);
  // Expansion and sorting are done by now, so their failures have come before the held one.
  if (typedefs_failure) std::rethrow_exception(typedefs_failure);
  return {std::move(intf), std::move(impl), std::move(origins), std::move(groups2),
          std::move(nulls)};
}

// Three passes: the names that need an annotation, the type of every definition that has a
// mapping, then the part of that table to unfold. The returned function owns what it reads, so
// `groups` may be dropped afterwards; the table is shared, so that copies of the function stay
// cheap.
template <class R>
value_type_fn<R> make_value_type(ocaml::target t, const ormel::expand::type_origins& origins,
                                 const std::vector<mapping::def_group<R>>& groups) {
  std::unordered_set<std::string> annotated;
  for (const auto& [is_rec, defs] : groups) {
    for (const auto& d : defs)
      if (d.value && is_rec && !d.params.empty()) annotated.insert(d.name);
  }
  // Without an annotation to write, the types of all definitions (the whole schema once more)
  // are not needed.
  if (annotated.empty()) return [](const mapping::def<R>&) { return std::string(); };
  generated_types all;
  std::unordered_set<std::string> generated;
  for (const auto& [is_rec, defs] : groups) {
    for (const auto& d : defs) {
      if (!d.value) continue;
      const auto found = origins.find(d.name);
      if (found != origins.end()) generated.insert(d.name);
      // A built-in constructor's type depends on its annotations, which its mapping holds; an
      // application of a definition of the schema has that definition's body as its mapping.
      if (found == origins.end() || ormel::type_map::is_builtin(found->second.constructor)) {
        all[d.name] = {d.params, ocaml::ocaml_of_expr_mapping(*d.value)};
        continue;
      }
      // Entered as an application, not as the constructor's body: _1 made from ('b, 'a) t becomes
      // the name t with two arguments, so unfolding _1 stops at t.
      const auto& [constructor, args] = found->second;
      std::vector<ocaml::expr_ptr> arg_types;
      for (const auto& a : args) arg_types.push_back(ocaml::map_expr(t, d.params, *a));
      all[d.name] = {d.params, std::make_shared<const ocaml::ocaml_expr>(
                                   ocaml::Name{constructor, std::move(arg_types)})};
    }
  }
  // Searched over all definitions, as a cycle can run through generated and schema names alike.
  // Schema names that are not on such a cycle are left out of `unfolded` and stay in the text as
  // names.
  const auto phantom = ocaml::find_phantom_abbreviations(all).cyclic;
  auto unfolded = std::make_shared<generated_types>();
  for (const auto& [name, def] : all)
    if (generated.contains(name) || phantom.contains(name)) unfolded->emplace(name, def);
  // Unfolding a generated name writes out the whole type it stands for: done for every
  // definition of a deep type (_2 = _1 list, _3 = _2 list, ...) it would cost the square of
  // the depth.
  return [unfolded, annotated = std::move(annotated)](const mapping::def<R>& d) -> std::string {
    if (!annotated.contains(d.name)) return "";
    std::vector<ocaml::expr_ptr> params;
    for (const auto& p : d.params)
      params.push_back(std::make_shared<const ocaml::ocaml_expr>(ocaml::Tvar{p}));
    return unfolded_type(*unfolded, d.params,
                         std::make_shared<const ocaml::ocaml_expr>(ocaml::Name{d.name, std::move(params)}));
  };
}

template <class R, class MapGroups, class Write>
void write_groups(const settings& s, ocaml::target t, prepared<R>& p,
                  const std::shared_ptr<mapping::deref_table<R>>& names, bodies_read reads,
                  const MapGroups& map_groups, const Write& write) {
  const auto deref = mapping::deref_over<R>(names);
  record_creators::deferred_impls<R> creators;
  std::exception_ptr failure;
  value_type_fn<R> value_type = [](const mapping::def<R>&) { return std::string(); };
  // After a failure the later groups are still taken but no longer written. That lets `map_groups`
  // reach its end, so a mapping failure in a later group is raised before the held one.
  const auto take = [&](bool is_rec, const std::vector<mapping::def<R>>& defs) {
    if (!s.with_fundefs || failure) return;
    // The whole group is registered before any of it is written, because functions in a recursive
    // group can refer to definitions further on in it.
    for (const auto& d : defs) {
      if (d.value)
        names->set(d.name, d.params,
                   reads == bodies_read::tops ? mapping::top_of(d.value) : d.value);
    }
    try {
      write(is_rec, defs, value_type);
    } catch (...) {
      failure = std::current_exception();
      return;
    }
    // Creators are only collected here; they are written after the last group, so they follow all
    // the functions in the implementation text.
    if (s.with_create) creators.add(deref, defs);
  };
  // `value_type` must be replaced before the first `take`, which reads it by reference. Each group
  // is then moved out of `all`, so that its mapping goes once it is written.
  if (s.with_fundefs && has_poly_types(p.trees)) {
    std::vector<mapping::def_group<R>> all;
    map_groups(std::move(p.trees), [&](bool is_rec, std::vector<mapping::def<R>>&& defs) {
      all.emplace_back(is_rec, std::move(defs));
    });
    value_type = make_value_type(t, p.origins, all);
    for (auto& [is_rec, defs] : all) take(is_rec, std::exchange(defs, {}));
  } else {
    // Groups are mapped even when `with_fundefs` is off and `take` does nothing, so mapping
    // failures still show.
    map_groups(std::move(p.trees),
               [&](bool is_rec, std::vector<mapping::def<R>>&& defs) { take(is_rec, defs); });
  }
  p.intf.check();
  if (failure) std::rethrow_exception(failure);
  creators.write(p.impl);
}

template <class Map>
auto group_by_group(Map map) {
  // The items are moved out group by group; otherwise all trees would live until the loop ends,
  // since `groups` is only a reference to the caller's value.
  return [map = std::move(map)](ocaml::module_groups&& groups, const auto& take) {
    for (auto& [is_rec, items] : groups) take(is_rec, map(std::exchange(items, {})));
  };
}

// OCaml resolves record fields and classic constructors by the expected type, and without one
// takes the latest type that declares the name. Sums and records of another kind need no such
// help.
template <class R>
bool needs_type_annot(const mapping::mapping<R>& m) {
  if (const auto* s = std::get_if<mapping::Sum<R>>(&m.base())) {
    const auto* r = mapping::get_if<ocaml::repr::Sum>(&s->ocaml_repr);
    return r && r->kind == ocaml::ocaml_sum::Classic;
  }
  if (const auto* rec = std::get_if<mapping::Record<R>>(&m.base())) {
    const auto* r = mapping::get_if<ocaml::repr::Record>(&rec->ocaml_repr);
    return r && r->kind == ocaml::ocaml_record::Record;
  }
  return false;
}

template <class R>
bool include_intf(const mapping::def<R>& d) {
  // Expansion names its types with a leading underscore (_1, _2), and these stay internal. A
  // schema definition named that way is left out too, as is one without a mapping.
  return !d.name.empty() && d.name[0] != '_' && d.value != nullptr;
}

}  // namespace ormelgen_emit::ox_emit

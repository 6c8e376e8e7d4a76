// Encoders of -bs: the Encode expression of each kind of node; records become Encode.obj of
// their fields, sums a match on the constructor, lists written as objects a list of fields.
#include <fmt/compile.h>
#include <fmt/format.h>

#include "ormelgen_emit/bucklescript/obuckle_emit.h"
#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::obuckle_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace json = ormel::json;
namespace {

// The pairs of the list become the members of one object, in order.
void write_object_list_writer(code_text& out, const std::optional<std::string>& type,
                              const bs_settings& p, const mp::List<reprs>& l, bool array) {
  const auto value = get_assoc_type(p, l.loc, l.elt).second;
  out.emit(R"(
    $Encode$make (fun (t : $type$) ->
      $list$ |>
      List.map (
        fun (key, value) ->
          $Encode$field
            (
              $value$
            )
            ~name:key
            value
      ) |>
      $Encode$obj
    )
  )"_code,
           {{"Encode", encoders.module},
            {"type", type ? std::string_view(*type) : "_"},
            {"list", array ? "Array.to_list t" : "t"},
            {"value", [&] { write_writer(out, std::nullopt, p, *value); }}});
}

void write_list_writer(code_text& out, const std::optional<std::string>& type, const bs_settings& p,
                       const mp::List<reprs>& l) {
  const bool array = mapping::get<repr::List>(l.ocaml_repr).kind == ocaml::ocaml_list::Array;
  if (mapping::get<json::repr::List>(l.target_repr).repr == json::json_list::Object)
    return write_object_list_writer(out, type, p, l, array);
  unary(out, encoders, array ? "array" : "list", p, *l.elt);
}

void write_wrap_writer(code_text& out, const bs_settings& p, const mp::Wrap<reprs>& w) {
  const auto& wrap = mapping::get<repr::Wrap>(w.ocaml_repr).wrap;
  if (!wrap) return write_writer(out, std::nullopt, p, *w.elt);
  out.emit(R"(
      $writer$
    |> $Encode$contramap ($unwrap$)
  )"_code,
           {{"Encode", encoders.module},
            {"unwrap", wrap->unwrap},
            {"writer", [&] { write_writer(out, std::nullopt, p, *w.elt); }}});
}

// One field of the record, its value read from t; an optional one written only when present.
// The JSON name is made after the value's codec, whose failures come first.
void write_field_writer(code_text& out, const bs_settings& p, const field_info& f, bool first) {
  check_null_read_back(f, p);
  const auto value = unwrap_f_value(f, p);
  out.emit(R"(
    $separator$
      $Encode$$field$
        (
        $writer$
        )
      $name$
      t.$ocaml_name$
  )"_code,
           {{"separator", first ? "" : ";"},
            {"Encode", encoders.module},
            {"field", f.unwrapped ? "field_o" : "field"},
            {"writer", [&] { write_writer(out, std::nullopt, p, *value); }},
            {"name",
             [&] {
               out.emit("~name:$name$"_code, {{"name", json_name_literal(f.field->loc, f.json_fname)}});
             }},
            {"ocaml_name", f.ocaml_fname}});
}

// Encode.obj of the fields. Fields with a default are always written: the default is not
// consulted.
void write_record_writer(code_text& out, const bs_settings& p,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  const auto infos = ox_emit::get_fields<reprs>(p.deref, fields);
  out.emit(R"(
    (
    $Encode$obj
      [
        $fields$
      ]
    )
  )"_code,
           {
               {"Encode", encoders.module},
               {"fields",
                [&] {
                  for (const auto& f : infos) write_field_writer(out, p, f, &f == &infos.front());
                }},
           });
}

// | A -> Encode.constr0 "A", or for a variant with an argument
// | B x -> Encode.constr1 "B" ( <codec of the argument> ) x
void write_variant_writer(code_text& out, const bs_settings& p, std::string_view tick,
                          const mp::variant_mapping<reprs>& v) {
  check_variant_arg(v);
  // The JSON name as an OCaml string literal, as the decoder matches it.
  const auto name = json_name_literal(v.loc, json_cons(v));
  if (!v.arg) {
    out.emit(
        R"(
      | $tick$$cons$ ->
      $Encode$constr0 $name$
    )"_code,
        {{"tick", tick}, {"cons", ocaml_cons(v)}, {"Encode", encoders.module}, {"name", name}});
    return;
  }
  out.emit(R"(
    | $tick$$cons$ x ->
    $Encode$constr1 $name$ (
      $writer$
    ) x
  )"_code,
           {{"tick", tick},
            {"cons", ocaml_cons(v)},
            {"Encode", encoders.module},
            {"name", name},
            {"writer", [&] { write_writer(out, std::nullopt, p, *v.arg); }}});
}

void write_sum_writer(code_text& out, const std::optional<std::string>& type, const bs_settings& p,
                      const mp::Sum<reprs>& sum) {
  check_not_open_enum(mapping::get<json::repr::Sum>(sum.target_repr).sum);
  check_not_empty(sum);
  const auto tick = sum_tick(sum);
  out.emit(R"(
    $Encode$make (fun (x : $type$) -> match x with
      $cases$
      $no_case$
    )
  )"_code,
           {{"Encode", encoders.module},
            {"type", type ? std::string_view(*type) : "_"},
            {"cases",
             [&] {
               for (const auto& v : sum.variants) write_variant_writer(out, p, tick, v);
             }},
            // A sum without variants has no values to match.
            {"no_case", sum.variants.empty() ? "| _ -> assert false" : ""}});
}

}  // namespace

void write_writer(code_text& out, const std::optional<std::string>& type, const bs_settings& p,
                  const jmapping& x) {
  const auto adapter = [](const json::json_adapter& a) -> std::optional<std::string> {
    if (!a.ocaml_adapter) return std::nullopt;
    return a.ocaml_adapter->second;
  };
  std::visit(
      overloaded{
          // The reader of the same definition refuses it.
          [&](const mp::Abstract<reprs>&) {},
          [&](const mp::Sum<reprs>& s) {
            with_adapter(out, encoders,
                         adapter(mapping::get<json::repr::Sum>(s.target_repr).sum.json_sum_adapter),
                         [&] { write_sum_writer(out, type, p, s); });
          },
          [&](const mp::Record<reprs>& r) {
            with_adapter(
                out, encoders,
                adapter(mapping::get<json::repr::Record>(r.target_repr).record.json_record_adapter),
                [&] {
                  out.emit(R"(
                    $Encode$make (fun (t : $type$) ->
                      $record$
                    )
                  )"_code,
                           {{"Encode", encoders.module},
                            {"type", type ? std::string_view(*type) : "_"},
                            {"record", [&] { write_record_writer(out, p, r.fields); }}});
                });
          },
          [&](const mp::Tuple<reprs>& t) {
            if (!t.cells.empty()) return tuple(out, encoders, p, t);
            // The empty tuple, of OCaml type unit, as -j writes it: [].
            out.emit("$Encode$contramap (fun () -> []) ($Encode$list $Encode$unit)"_code,
                     {{"Encode", encoders.module}});
          },
          [&](const mp::List<reprs>& l) { write_list_writer(out, type, p, l); },
          [&](const mp::Option<reprs>& o) { unary(out, encoders, "option_as_constr", p, *o.elt); },
          [&](const mp::Nullable<reprs>& o) { unary(out, encoders, "nullable", p, *o.elt); },
          [&](const mp::Wrap<reprs>& w) { write_wrap_writer(out, p, w); },
          [&](const auto&) { leaf(out, encoders, p, x); },
      },
      x.base());
}

}  // namespace ormelgen_emit::obuckle_emit

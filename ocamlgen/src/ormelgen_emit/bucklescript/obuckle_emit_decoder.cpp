// Decoders of -bs: the Decode expression of each kind of node, records built from the JSON
// value that Decode.make hands over, and the interface declarations of a definition.
#include <fmt/compile.h>
#include <fmt/format.h>

#include "ormel/failure.h"
#include "ormelgen_emit/bucklescript/obuckle_emit.h"
#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::obuckle_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace json = ormel::json;
namespace {

// Decode.enum [ ("A", `Single A); ("B", `Decode (int |> map (fun x -> B x))) ]
void write_sum_reader(code_text& out, const std::optional<std::string>& type, const bs_settings& p,
                      const mp::Sum<reprs>& s) {
  check_not_open_enum(mapping::get<json::repr::Sum>(s.target_repr).sum);
  check_not_empty(s);
  const auto tick = sum_tick(s);
  // The constraint goes inside the parentheses of a constructor without argument: with the type t,
  // A is written `Single (A: t), and with no type given just `Single (A).
  const auto single_type = type ? ": " + *type : std::string();
  const auto variant = [&](const mp::variant_mapping<reprs>& v) {
    check_variant_arg(v);
    const auto cons = tick + ocaml_cons(v);
    const auto value = [&] {
      if (!v.arg)
        return out.emit("`Single ($cons$$type$)"_code, {{"cons", cons}, {"type", single_type}});
      // The argument's decoder comes first and its result goes through map into the constructor.
      // The argument is read with no type of its own; the outer type constrains the built value
      // instead, so B of type t ends in map (fun x -> ((B x) : t)), or in : _) when no type was
      // given.
      out.emit(R"(
        `Decode (
        $reader$
        |> $Decode$map (fun x -> (($cons$ x) : $type$))
        )
      )"_code,
               {{"Decode", decoders.module},
                {"cons", cons},
                {"type", type.value_or("_")},
                {"reader", [&] { write_reader(out, std::nullopt, p, *v.arg); }}});
    };
    // The name's literal is made while the arguments are built, before the value's callback runs,
    // so a name that is not UTF-8 is reported ahead of a failure inside the argument's decoder.
    out.emit(R"(
      $separator$
        (
        $name$
        ,
          $value$
        )
    )"_code,
             {{"separator", &v == &s.variants.front() ? "" : ";"},
              {"name", json_name_literal(v.loc, json_cons(v))},
              {"value", value}});
  };
  out.emit(R"(
    $Decode$enum
    [
      $variants$
    ]
  )"_code,
           {
               {"Decode", decoders.module},
               {"variants",
                [&] {
                  // The loop must bind by reference: the separator is chosen by comparing the
                  // variant's address with that of the first one, and a copy would put a semicolon
                  // before the first entry.
                  for (const auto& v : s.variants) variant(v);
                }},
           });
}

// Two independent choices name the combinator: the OCaml side gives list or array, the JSON side
// adds obj_ for an object. An OCaml array written as a JSON object is thus read with obj_array.
void write_list_reader(code_text& out, const bs_settings& p, const mp::List<reprs>& l) {
  const bool array = mapping::get<repr::List>(l.ocaml_repr).kind == ocaml::ocaml_list::Array;
  if (mapping::get<json::repr::List>(l.target_repr).repr == json::json_list::Array)
    return unary(out, decoders, array ? "array" : "list", p, *l.elt);
  // Only the values have a decoder: the runtime reads the keys as the object's member names.
  const auto value = get_assoc_type(p, l.loc, l.elt).second;
  unary(out, decoders, array ? "obj_array" : "obj_list", p, *value);
}

// With an OCaml wrap, the inner value is decoded first and the wrap function is mapped over the
// result, the reverse of the encoder's contramap. Without one, the node adds nothing and its
// element's decoder stands in its place.
void write_wrap_reader(code_text& out, const bs_settings& p, const mp::Wrap<reprs>& w) {
  const auto& wrap = mapping::get<repr::Wrap>(w.ocaml_repr).wrap;
  if (!wrap) return write_reader(out, std::nullopt, p, *w.elt);
  out.emit(R"(
    (
      $reader$
    ) |> ($Decode$map ($wrap$))
  )"_code,
           {{"Decode", decoders.module},
            {"wrap", wrap->wrap},
            {"reader", [&] { write_reader(out, std::nullopt, p, *w.elt); }}});
}

// One field of the record, read from the JSON value `json`: an optional field's value is
// wrapped in Some, a field with a default takes it when missing.
void write_field_reader(code_text& out, const bs_settings& p, const field_info& f) {
  check_null_read_back(f, p);
  // An unwrapped option takes precedence over a default. The default's text below is chosen by the
  // same test, so that only fieldDefault gets the extra argument: a field n with default 0 ends in
  // fieldDefault "n" (0).
  const auto get = f.unwrapped ? "fieldOptional" : f.default_value ? "fieldDefault" : "field";
  // In parentheses, so that defaults such as -1 or Some 3 stay one argument.
  const auto default_value =
      !f.unwrapped && f.default_value ? fmt::format(" ({})", *f.default_value) : std::string();
  // The json applied at the end is a free variable here, bound by the function that write_reader
  // puts around the record. A nested record's decoder has its own json inside the parentheses,
  // which shadows the outer one only there.
  out.emit(R"(
    $field$ =
      $Decode$decode
      (
        $reader$
        |> $Decode$$get$ $name$$default$
      ) json;
  )"_code,
           {{"field", f.ocaml_fname},
            {"Decode", decoders.module},
            {"get", get},
            {"name", json_name_literal(f.field->loc, f.json_fname)},
            {"default", default_value},
            {"reader", [&] { write_reader(out, std::nullopt, p, *unwrap_f_value(f, p)); }}});
}

// The record built from the fields of the JSON value `json`.
void write_record_reader(code_text& out, const std::optional<std::string>& type,
                         const bs_settings& p,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  // The constraint tells OCaml which record is meant when several types in scope share field
  // names; _ leaves that to inference. Each field ends with its own semicolon, which OCaml accepts
  // after the last one too, so no separator is needed.
  out.emit(R"(
    (
      ({
          $fields$
      } : $type$)
    )
  )"_code,
           {{"type", type ? std::string_view(*type) : "_"},
            {"fields", [&] {
               for (const auto& f : ox_emit::get_fields<reprs>(p.deref, fields))
                 write_field_reader(out, p, f);
             }}});
}

}  // namespace

// Picks the decoder by the kind of node and recurses through the helpers above. Only sums and
// records use the type, as a constraint in their generated code; the other kinds drop it, and the
// recursive calls in these helpers pass none.
void write_reader(code_text& out, const std::optional<std::string>& type, const bs_settings& p,
                  const jmapping& x) {
  // The adapter is a pair of OCaml names, of which the decoder takes the first and the encoder the
  // second. With no pair, with_adapter writes the codec bare.
  const auto adapter = [](const json::json_adapter& a) -> std::optional<std::string> {
    if (!a.ocaml_adapter) return std::nullopt;
    return a.ocaml_adapter->first;
  };
  // The generic last case takes the kinds that have no case of their own, because overload
  // resolution prefers an exact non-template match. A new kind of node would therefore compile and
  // be written as a leaf until it gets its own case.
  std::visit(
      overloaded{
          [&](const mp::Abstract<reprs>&) { throw ormel::Failure("TODO: make reader"); },
          [&](const mp::Sum<reprs>& s) {
            with_adapter(out, decoders,
                         adapter(mapping::get<json::repr::Sum>(s.target_repr).sum.json_sum_adapter),
                         [&] { write_sum_reader(out, type, p, s); });
          },
          [&](const mp::Record<reprs>& r) {
            with_adapter(
                out, decoders,
                adapter(mapping::get<json::repr::Record>(r.target_repr).record.json_record_adapter),
                [&] {
                  // The parameter's name must stay json, since write_field_reader writes that name
                  // in each field.
                  out.emit(R"(
                    $Decode$make (fun json ->
                      $record$
                    )
                  )"_code,
                           {{"Decode", decoders.module},
                            {"record", [&] { write_record_reader(out, type, p, r.fields); }}});
                });
          },
          [&](const mp::Tuple<reprs>& t) {
            if (!t.cells.empty()) return tuple(out, decoders, p, t);
            // The empty tuple as -j reads it: an array, whose elements are not read.
            out.emit(
                "$Decode$map (fun (_ : unit list) -> ()) ($Decode$list ($Decode$make (fun _ -> "
                "())))"_code,
                {{"Decode", decoders.module}});
          },
          [&](const mp::List<reprs>& l) { write_list_reader(out, p, l); },
          [&](const mp::Option<reprs>& o) { unary(out, decoders, "option_as_constr", p, *o.elt); },
          [&](const mp::Nullable<reprs>& o) { unary(out, decoders, "nullable", p, *o.elt); },
          [&](const mp::Wrap<reprs>& w) { write_wrap_reader(out, p, w); },
          [&](const auto&) { leaf(out, decoders, p, x); },
      },
      x.base());
}

// Appends to the buffer the reader's declaration, then the writer's, then what the record creator
// adds. For t with the parameter a, the reader's type has the form 'a Decode.t -> 'a t Decode.t.
void make_ocaml_bs_intf(std::string& buffer, bool with_create, const mp::deref_fn<reprs>& deref,
                        const jdef& d) {
  std::string full;
  ox_emit::append_full_type_name(full, d.params, d.name);
  code_text intf;
  for (const auto* h : {&decoders, &encoders})
    intf.emit(
        R"(
      val $prefix$$name$ : $type$

    )"_code,
        {{"prefix", h->prefix}, {"name", d.name}, {"type", codec_type(*h, d.params, "'", full)}});
  buffer += intf.view();
  record_creators::maybe_write_intf(with_create, deref, buffer, d);
}

}  // namespace ormelgen_emit::obuckle_emit

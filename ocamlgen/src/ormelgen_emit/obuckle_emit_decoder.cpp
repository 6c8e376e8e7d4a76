// Decoders of -bs: the Decode expression of each kind of node, records built from the JSON
// value that Decode.make hands over, and the interface declarations of a definition.
#include <fmt/compile.h>
#include <fmt/format.h>

#include "ormel/failure.h"
#include "ormel/quote.h"
#include "ormelgen_emit/obuckle_emit.h"
#include "ormelgen_emit/overloaded.h"

namespace ormelgen_emit::obuckle_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace json = ormel::json;
using indent::block;
using indent::line;
using indent::seq;

namespace {

// Decode.enum [ ("A", `Single A); ("B", `Decode (int |> map (fun x -> B x))) ]
nodes make_sum_reader(const std::optional<std::string>& type, const bs_settings& p,
                      const mp::Sum<reprs>& s) {
  // The encoder makes the same checks, on the sum here and on each variant below, so both
  // directions accept the same sums.
  check_not_open_enum(mapping::get<json::repr::Sum>(s.target_repr).sum);
  const auto tick = sum_tick(s);
  // A nested sum has no type name at hand; "_" then leaves the type to OCaml's inference.
  const auto constraint = type.value_or("_");
  nodes cases;
  for (const auto& v : s.variants) {
    check_variant_arg(v);
    const auto cons = tick + ocaml_cons(v);
    nodes body;
    if (!v.arg) {
      // With a type at hand the constructor is annotated, as in "`Single (A : t)", so that OCaml
      // picks the one of type t even when a later type declares the same name.
      body = seq(line("`Single (" +
                      (type ? fmt::format(FMT_COMPILE("{}: {}"), cons, *type) : cons) + ")"));
    } else {
      // An OCaml constructor is not a function, so a small one is built around it to be mapped
      // over the argument's decoder. For B in type t it is "(fun x -> ((B x) : t))".
      body = seq(line("`Decode ("), indent::inline_(make_reader(std::nullopt, p, *v.arg)),
                 line(FMT_COMPILE("|> {} (fun x -> (({} x) : {}))"), decoder_ident("map"), cons,
                      constraint),
                 line(")"));
    }
    cases.push_back(block(seq(line("("), line(ormel::quote(json_cons(v))), line(","),
                              block(std::move(body)), line(")"))));
  }
  // The separator goes between the cases only, so a sum without variants still gives a well-formed
  // empty list.
  return seq(line(decoder_ident("enum")), line("["),
             block(indent::concat(line(";"), std::move(cases))), line("]"));
}

// The first half of the adapter pair serves the decoders and the second the encoders. Without a
// pair the decoder is returned as it is.
nodes read_with_adapter(const json::json_adapter& a, nodes decoder) {
  if (!a.ocaml_adapter) return decoder;
  return seq(line(FMT_COMPILE("{} {} ("), decoder_ident("adapter"), a.ocaml_adapter->first),
             block(std::move(decoder)), line(")"));
}

nodes make_list_reader(const bs_settings& p, const mp::List<reprs>& l) {
  // The OCaml kind and the JSON form are independent, which gives four runtime decoders: an OCaml
  // array stored as a JSON object, for example, is read by "obj_array".
  const bool array = mapping::get<repr::List>(l.ocaml_repr).kind == ocaml::ocaml_list::Array;
  if (mapping::get<json::repr::List>(l.target_repr).repr == json::json_list::Array)
    return unary(decoders, array ? "array" : "list", p, *l.elt);
  // Only the values have a decoder: the runtime reads the keys as the object's member names.
  const auto value = get_assoc_type(p, l.loc, l.elt).second;
  return unary(decoders, array ? "obj_array" : "obj_list", p, *value);
}

// Decoding applies wrap after the inner decoder, while the encoder applies unwrap before the inner
// one. The inner node gets no type name, because the name at hand would be that of the wrapped
// type.
nodes make_wrap_reader(const bs_settings& p, const mp::Wrap<reprs>& w) {
  const auto& wrap = mapping::get<repr::Wrap>(w.ocaml_repr).wrap;
  if (!wrap) return make_reader(std::nullopt, p, *w.elt);
  // The parentheses make the pipe apply to the whole inner decoder, which may itself contain
  // pipes.
  return seq(line("("), block(make_reader(std::nullopt, p, *w.elt)),
             line(FMT_COMPILE(") |> ({} ({}))"), decoder_ident("map"), wrap->wrap));
}

}  // namespace

// Written as text, each field's reader pasted in.
nodes make_record_reader(const std::optional<std::string>& type, const bs_settings& p,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  // Each field becomes "name = decode ( reader |> field "json_name" ) json;". The variable json is
  // not bound here but by the "fun json ->" that make_reader puts around the record, so this text
  // is valid only inside such a function.
  const auto decode = decoder_ident("decode");
  const auto field = decoder_ident("field");
  const auto field_optional = decoder_ident("fieldOptional");
  const auto field_default = decoder_ident("fieldDefault");
  indent::text_code out;
  out.text += "(\n  ({\n";
  std::string combinator;
  for (const auto& f : ox_emit::get_fields<reprs>(p.deref, fields)) {
    const auto name = ormel::quote(f.json_fname);
    // The string is reused for each field, so it must be emptied first, or the previous field's
    // combinator would be kept in front.
    combinator.clear();
    // Unwrapped is tested before the default, so an unwrapped field that also has a default is
    // still read with fieldOptional.
    if (f.unwrapped)
      fmt::format_to(std::back_inserter(combinator), FMT_COMPILE("|> {} {}"), field_optional, name);
    else if (f.default_value)
      // In parentheses, so that defaults such as -1 or Some 3 stay one argument.
      fmt::format_to(std::back_inserter(combinator), FMT_COMPILE("|> {} {} ({})"), field_default,
                     name, *f.default_value);
    else
      fmt::format_to(std::back_inserter(combinator), FMT_COMPILE("|> {} {}"), field, name);
    // The encoder gets its field values from the same unwrap_f_value, which keeps the two sides on
    // the same value type.
    const auto value = unwrap_f_value(f, p);
    out.add_line(f.ocaml_fname + " =", 6);
    fmt::format_to(std::back_inserter(out.text), FMT_COMPILE("        {}\n        (\n"), decode);
    paste_codec(out, decoders, p, *value, 10);
    // The combinator follows the pasted reader because it starts with a pipe that takes the reader
    // as its left operand.
    out.add_line(combinator, 10);
    out.text += "        ) json;\n";
  }
  // The annotation ties the labels to the intended record when another record declares the same
  // ones; "_" adds no constraint.
  out.add_line(fmt::format(FMT_COMPILE("}} : {})"), type.value_or("_")), 2);
  out.text += ")\n";
  return std::move(out).finish();
}

// The type names the node itself and not its parts, so children are read with nullopt. Only sums
// and records use it, for their annotations.
nodes make_reader(const std::optional<std::string>& type, const bs_settings& p, const jmapping& x) {
  const auto todo = []() -> nodes { throw ormel::Failure("TODO: make reader"); };
  return std::visit(
      overloaded{
          [&](const mp::Abstract<reprs>&) { return todo(); },
          [&](const mp::Sum<reprs>& s) {
            return read_with_adapter(
                mapping::get<json::repr::Sum>(s.target_repr).sum.json_sum_adapter,
                make_sum_reader(type, p, s));
          },
          [&](const mp::Record<reprs>& r) {
            // The adapter goes around the whole "make" expression and not inside the function, so
            // the record's code is the same with or without one.
            return read_with_adapter(
                mapping::get<json::repr::Record>(r.target_repr).record.json_record_adapter,
                seq(line(decoder_ident("make") + " (fun json ->"),
                    block(make_record_reader(type, p, r.fields)), line(")")));
          },
          [&](const mp::Tuple<reprs>& t) { return tuple(decoders, p, t); },
          [&](const mp::List<reprs>& l) { return make_list_reader(p, l); },
          [&](const mp::Option<reprs>& o) {
            return unary(decoders, "option_as_constr", p, *o.elt);
          },
          [&](const mp::Nullable<reprs>& o) { return unary(decoders, "nullable", p, *o.elt); },
          [&](const mp::Wrap<reprs>& w) { return make_wrap_reader(p, w); },
          [&](const auto&) { return leaf(decoders, p, x); },
      },
      x.base());
}

// Appends to the buffer, for each definition, the reader's declaration, then the writer's, then
// whatever the creator step adds. Both declarations use the same parameters and full type name.
void make_ocaml_bs_intf(std::string& buffer, bool with_create, const mp::deref_fn<reprs>& deref,
                        const jdef& d) {
  const auto full = ox_emit::get_full_type_name(d);
  buffer += fmt::format(FMT_COMPILE("val read_{} : {}\n\n"), d.name,
                        codec_type(decoders, d.params, full));
  buffer += fmt::format(FMT_COMPILE("val write_{} : {}\n\n"), d.name,
                        codec_type(encoders, d.params, full));
  ox_emit::maybe_write_creator_intf(with_create, deref, buffer, d);
}

}  // namespace ormelgen_emit::obuckle_emit

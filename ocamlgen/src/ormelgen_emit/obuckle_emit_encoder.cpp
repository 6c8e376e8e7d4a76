// Encoders of -bs: the Encode expression of each kind of node; records become Encode.obj of
// their fields, sums a match on the constructor, lists written as objects a list of fields.
#include <fmt/compile.h>
#include <fmt/format.h>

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

// The pairs of the list become the members of one object, in order.
nodes make_object_list_writer(const std::optional<std::string>& type, const bs_settings& p,
                              const mp::List<reprs>& l, bool array) {
  // Only the second half of the pair needs an encoder, since the key is used directly as the
  // member's name.
  const auto value = get_assoc_type(p, l.loc, l.elt).second;
  // Each pair becomes one field and obj joins them. An array is turned into a list first, because
  // List.map takes only lists. Pairs with equal keys are not merged in the generated code.
  return seq(
      line(FMT_COMPILE("{} (fun (t : {}) ->"), encoder_ident("make"), type.value_or("_")),
      block(
          seq(line(array ? "Array.to_list t |>" : "t |>"), line("List.map ("),
              block(seq(line("fun (key, value) ->"),
                        block(seq(line(encoder_ident("field")),
                                  block(seq(line("("), block(make_writer(std::nullopt, p, *value)),
                                            line(")"))),
                                  block(seq(line("~name:key"), line("value"))))))),
              line(") |>"), line(encoder_ident("obj")))),
      line(")"));
}

// Makes the same choice as the list decoder, so that a list is read back from the form it was
// written in. The type is needed only for the object form, which is a function with an annotated
// parameter.
nodes make_list_writer(const std::optional<std::string>& type, const bs_settings& p,
                       const mp::List<reprs>& l) {
  const bool array = mapping::get<repr::List>(l.ocaml_repr).kind == ocaml::ocaml_list::Array;
  if (mapping::get<json::repr::List>(l.target_repr).repr == json::json_list::Object)
    return make_object_list_writer(type, p, l, array);
  return unary(encoders, array ? "array" : "list", p, *l.elt);
}

// The counterpart of the wrap decoder: contramap applies unwrap to the OCaml value before the
// inner encoder sees it. Without conversion functions the inner encoder stands alone.
nodes make_wrap_writer(const bs_settings& p, const mp::Wrap<reprs>& w) {
  const auto& wrap = mapping::get<repr::Wrap>(w.ocaml_repr).wrap;
  if (!wrap) return make_writer(std::nullopt, p, *w.elt);
  return seq(block(make_writer(std::nullopt, p, *w.elt)),
             line(FMT_COMPILE("|> {} ({})"), encoder_ident("contramap"), wrap->unwrap));
}

}  // namespace

// Takes the second half of the adapter pair, where the decoder takes the first; swapping them
// would apply the reading conversion when writing.
nodes write_with_adapter(const json::json_adapter& a, nodes encoder) {
  if (!a.ocaml_adapter) return encoder;
  return seq(line(FMT_COMPILE("{} {} ("), encoder_ident("adapter"), a.ocaml_adapter->second),
             block(std::move(encoder)), line(")"));
}

// Written as text, each field's writer pasted in.
nodes make_record_writer(const bs_settings& p,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  // Fields with a default are always written: the default is not consulted.
  const auto field = encoder_ident("field");
  // Unwrapped fields need a combinator of their own, as the record holds an option while the
  // pasted encoder is made for the value that unwrap_f_value returns.
  const auto field_o = encoder_ident("field_o");
  indent::text_code out;
  fmt::format_to(std::back_inserter(out.text), FMT_COMPILE("(\n{}\n  [\n"), encoder_ident("obj"));
  bool first = true;
  for (const auto& f : ox_emit::get_fields<reprs>(p.deref, fields)) {
    const auto value = unwrap_f_value(f, p);
    // The separator is written before each field except the first, so the list has no stray
    // semicolon whatever the number of fields.
    if (!first) out.text += "    ;\n";
    first = false;
    fmt::format_to(std::back_inserter(out.text), FMT_COMPILE("      {}\n        (\n"),
                   f.unwrapped ? field_o : field);
    paste_codec(out, encoders, p, *value, 8);
    // The label carries the JSON name, while the value below is taken by the OCaml name, so a
    // field may be called differently on the two sides.
    fmt::format_to(std::back_inserter(out.text), FMT_COMPILE("        )\n      ~name:{}\n"),
                   ormel::quote(f.json_fname));
    // The variable t is bound by the "fun (t : ...) ->" that make_writer puts around this text.
    // The name there and the one here must change together.
    out.add_line("t." + f.ocaml_fname, 6);
  }
  out.text += "  ]\n)\n";
  return std::move(out).finish();
}

// Builds a function that matches on the constructor. In a type t with A and B of int, the cases
// are "| A -> constr0 "A"" and "| B x -> constr1 "B" ( int ) x", with encoder names shortened
// here.
nodes make_sum_writer(const std::optional<std::string>& type, const bs_settings& p,
                      const mp::Sum<reprs>& sum) {
  check_not_open_enum(mapping::get<json::repr::Sum>(sum.target_repr).sum);
  // The tick is put before the constructor in the OCaml pattern only; the JSON name never includes
  // it.
  const auto tick = sum_tick(sum);
  nodes cases;
  for (const auto& v : sum.variants) {
    check_variant_arg(v);
    // The JSON name as an OCaml string literal, as the decoder matches it.
    const auto name = ormel::quote(json_cons(v));
    // A constructor without an argument is written by name alone and needs no encoder, so the rest
    // of the loop is skipped for it.
    if (!v.arg) {
      cases.push_back(indent::inline_(seq(line(FMT_COMPILE("| {}{} ->"), tick, ocaml_cons(v)),
                                          line(encoder_ident("constr0") + " " + name))));
      continue;
    }
    // The x of the pattern hides the x of the surrounding function, so the final "x" passes the
    // constructor's argument to its encoder.
    cases.push_back(
        indent::inline_(seq(line(FMT_COMPILE("| {}{} x ->"), tick, ocaml_cons(v)),
                            line(FMT_COMPILE("{} {} ("), encoder_ident("constr1"), name),
                            block(make_writer(std::nullopt, p, *v.arg)), line(") x"))));
  }
  // A sum without variants has no values to match.
  if (cases.empty()) cases.push_back(line("| _ -> assert false"));
  // The parameter's annotation lets OCaml resolve the constructors in the patterns when several
  // types declare them. With "_" it has to infer the type from the cases.
  return seq(line(FMT_COMPILE("{} (fun (x : {}) -> match x with"), encoder_ident("make"),
                  type.value_or("_")),
             block(std::move(cases)), line(")"));
}

// As in make_reader, the type belongs to this node alone and children get nullopt. Sums, records
// and lists written as objects use it, because they generate a function whose parameter can be
// annotated.
nodes make_writer(const std::optional<std::string>& type, const bs_settings& p, const jmapping& x) {
  return std::visit(
      overloaded{
          // The reader of the same definition refuses it.
          [&](const mp::Abstract<reprs>&) { return nodes{}; },
          [&](const mp::Sum<reprs>& s) {
            return write_with_adapter(
                mapping::get<json::repr::Sum>(s.target_repr).sum.json_sum_adapter,
                make_sum_writer(type, p, s));
          },
          [&](const mp::Record<reprs>& r) {
            // Binds the t that the record's field expressions read from. The adapter, if there is
            // one, goes around the finished encoder, just as it does for sums.
            return write_with_adapter(
                mapping::get<json::repr::Record>(r.target_repr).record.json_record_adapter,
                seq(line(FMT_COMPILE("{} (fun (t : {}) ->"), encoder_ident("make"),
                         type.value_or("_")),
                    block(make_record_writer(p, r.fields)), line(")")));
          },
          [&](const mp::Tuple<reprs>& t) { return tuple(encoders, p, t); },
          [&](const mp::List<reprs>& l) { return make_list_writer(type, p, l); },
          [&](const mp::Option<reprs>& o) {
            return unary(encoders, "option_as_constr", p, *o.elt);
          },
          [&](const mp::Nullable<reprs>& o) { return unary(encoders, "nullable", p, *o.elt); },
          [&](const mp::Wrap<reprs>& w) { return make_wrap_writer(p, w); },
          [&](const auto&) { return leaf(encoders, p, x); },
      },
      x.base());
}

}  // namespace ormelgen_emit::obuckle_emit

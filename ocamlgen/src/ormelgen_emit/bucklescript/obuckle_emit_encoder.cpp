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
void write_object_list_writer(code_text& out, int depth, const std::optional<std::string>& type,
                              const bs_settings& p, const mp::List<reprs>& l, bool array) {
  const auto value = get_assoc_type(p, l.loc, l.elt).second;
  out.line(depth, FMT_COMPILE("{}make (fun (t : {}) ->"), encoders.module, type.value_or("_"));
  out.line(depth + 2, array ? "Array.to_list t |>" : "t |>");
  out.line(depth + 2, "List.map (");
  out.line(depth + 4, "fun (key, value) ->");
  out.line_of(depth + 6, encoders.module, "field");
  out.line(depth + 8, "(");
  write_writer(out, depth + 10, std::nullopt, p, *value);
  out.line(depth + 8, ")");
  out.line(depth + 8, "~name:key");
  out.line(depth + 8, "value");
  out.line(depth + 2, ") |>");
  out.line_of(depth + 2, encoders.module, "obj");
  out.line(depth, ")");
}

void write_list_writer(code_text& out, int depth, const std::optional<std::string>& type,
                       const bs_settings& p, const mp::List<reprs>& l) {
  const bool array = mapping::get<repr::List>(l.ocaml_repr).kind == ocaml::ocaml_list::Array;
  if (mapping::get<json::repr::List>(l.target_repr).repr == json::json_list::Object)
    return write_object_list_writer(out, depth, type, p, l, array);
  unary(out, depth, encoders, array ? "array" : "list", p, *l.elt);
}

void write_wrap_writer(code_text& out, int depth, const bs_settings& p, const mp::Wrap<reprs>& w) {
  const auto& wrap = mapping::get<repr::Wrap>(w.ocaml_repr).wrap;
  if (!wrap) return write_writer(out, depth, std::nullopt, p, *w.elt);
  write_writer(out, depth + 2, std::nullopt, p, *w.elt);
  out.line(depth, FMT_COMPILE("|> {}contramap ({})"), encoders.module, wrap->unwrap);
}

// Encode.obj of the fields. Fields with a default are always written: the default is not
// consulted.
void write_record_writer(code_text& out, int depth, const bs_settings& p,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  const auto encode = encoders.module;
  out.line(depth, "(");
  out.line_of(depth, encode, "obj");
  out.line(depth + 2, "[");
  bool first = true;
  for (const auto& f : ox_emit::get_fields<reprs>(p.deref, fields)) {
    const auto value = unwrap_f_value(f, p);
    if (!first) out.line(depth + 4, ";");
    first = false;
    out.line_of(depth + 6, encode, f.unwrapped ? "field_o" : "field");
    out.line(depth + 8, "(");
    write_writer(out, depth + 8, std::nullopt, p, *value);
    out.line(depth + 8, ")");
    out.line_of(depth + 6, "~name:", json_name_literal(f.field->loc, f.json_fname));
    out.line_of(depth + 6, "t.", f.ocaml_fname);
  }
  out.line(depth + 2, "]");
  out.line(depth, ")");
}

void write_sum_writer(code_text& out, int depth, const std::optional<std::string>& type,
                      const bs_settings& p, const mp::Sum<reprs>& sum) {
  check_not_open_enum(mapping::get<json::repr::Sum>(sum.target_repr).sum);
  check_not_empty_classic(sum);
  const auto tick = sum_tick(sum);
  out.line(depth, FMT_COMPILE("{}make (fun (x : {}) -> match x with"), encoders.module,
           type.value_or("_"));
  for (const auto& v : sum.variants) {
    check_variant_arg(v);
    // The JSON name as an OCaml string literal, as the decoder matches it.
    const auto name = json_name_literal(v.loc, json_cons(v));
    if (!v.arg) {
      out.line(depth + 2, FMT_COMPILE("| {}{} ->"), tick, ocaml_cons(v));
      out.line(depth + 2, FMT_COMPILE("{}constr0 {}"), encoders.module, name);
      continue;
    }
    out.line(depth + 2, FMT_COMPILE("| {}{} x ->"), tick, ocaml_cons(v));
    out.line(depth + 2, FMT_COMPILE("{}constr1 {} ("), encoders.module, name);
    write_writer(out, depth + 4, std::nullopt, p, *v.arg);
    out.line(depth + 2, ") x");
  }
  // A sum without variants has no values to match.
  if (sum.variants.empty()) out.line(depth + 2, "| _ -> assert false");
  out.line(depth, ")");
}

}  // namespace

void write_writer(code_text& out, int depth, const std::optional<std::string>& type,
                  const bs_settings& p, const jmapping& x) {
  const auto adapter = [](const json::json_adapter& a) -> std::optional<std::string> {
    if (!a.ocaml_adapter) return std::nullopt;
    return a.ocaml_adapter->second;
  };
  std::visit(
      overloaded{
          // The reader of the same definition refuses it.
          [&](const mp::Abstract<reprs>&) {},
          [&](const mp::Sum<reprs>& s) {
            with_adapter(out, depth, encoders,
                         adapter(mapping::get<json::repr::Sum>(s.target_repr).sum.json_sum_adapter),
                         [&](int at) { write_sum_writer(out, at, type, p, s); });
          },
          [&](const mp::Record<reprs>& r) {
            with_adapter(
                out, depth, encoders,
                adapter(mapping::get<json::repr::Record>(r.target_repr).record.json_record_adapter),
                [&](int at) {
                  out.line_of(at, encoders.module,
                              "make (fun (t : ", type ? std::string_view(*type) : "_", ") ->");
                  write_record_writer(out, at + 2, p, r.fields);
                  out.line(at, ")");
                });
          },
          [&](const mp::Tuple<reprs>& t) {
            if (!t.cells.empty()) return tuple(out, depth, encoders, p, t);
            // The empty tuple, of OCaml type unit, as -j writes it: [].
            out.line(depth, FMT_COMPILE("{0}contramap (fun () -> []) ({0}list {0}unit)"),
                     encoders.module);
          },
          [&](const mp::List<reprs>& l) { write_list_writer(out, depth, type, p, l); },
          [&](const mp::Option<reprs>& o) {
            unary(out, depth, encoders, "option_as_constr", p, *o.elt);
          },
          [&](const mp::Nullable<reprs>& o) { unary(out, depth, encoders, "nullable", p, *o.elt); },
          [&](const mp::Wrap<reprs>& w) { write_wrap_writer(out, depth, p, w); },
          [&](const auto&) { leaf(out, depth, encoders, p, x); },
      },
      x.base());
}

}  // namespace ormelgen_emit::obuckle_emit

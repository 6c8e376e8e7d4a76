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
void write_sum_reader(code_text& out, int depth, const std::optional<std::string>& type,
                      const bs_settings& p, const mp::Sum<reprs>& s) {
  check_not_open_enum(mapping::get<json::repr::Sum>(s.target_repr).sum);
  check_not_empty_classic(s);
  const auto tick = sum_tick(s);
  const auto constraint = type.value_or("_");
  out.line_of(depth, decoders.module, "enum");
  out.line(depth, "[");
  bool first = true;
  for (const auto& v : s.variants) {
    check_variant_arg(v);
    const auto cons = tick + ocaml_cons(v);
    if (!first) out.line(depth + 2, ";");
    first = false;
    out.line(depth + 4, "(");
    out.line(depth + 4, json_name_literal(v.loc, json_cons(v)));
    out.line(depth + 4, ",");
    if (!v.arg) {
      if (type)
        out.line(depth + 6, FMT_COMPILE("`Single ({}: {})"), cons, *type);
      else
        out.line(depth + 6, FMT_COMPILE("`Single ({})"), cons);
    } else {
      out.line(depth + 6, "`Decode (");
      write_reader(out, depth + 6, std::nullopt, p, *v.arg);
      out.line(depth + 6, FMT_COMPILE("|> {}map (fun x -> (({} x) : {}))"), decoders.module, cons,
               constraint);
      out.line(depth + 6, ")");
    }
    out.line(depth + 4, ")");
  }
  out.line(depth, "]");
}

void write_list_reader(code_text& out, int depth, const bs_settings& p, const mp::List<reprs>& l) {
  const bool array = mapping::get<repr::List>(l.ocaml_repr).kind == ocaml::ocaml_list::Array;
  if (mapping::get<json::repr::List>(l.target_repr).repr == json::json_list::Array)
    return unary(out, depth, decoders, array ? "array" : "list", p, *l.elt);
  // Only the values have a decoder: the runtime reads the keys as the object's member names.
  const auto value = get_assoc_type(p, l.loc, l.elt).second;
  unary(out, depth, decoders, array ? "obj_array" : "obj_list", p, *value);
}

void write_wrap_reader(code_text& out, int depth, const bs_settings& p, const mp::Wrap<reprs>& w) {
  const auto& wrap = mapping::get<repr::Wrap>(w.ocaml_repr).wrap;
  if (!wrap) return write_reader(out, depth, std::nullopt, p, *w.elt);
  out.line(depth, "(");
  write_reader(out, depth + 2, std::nullopt, p, *w.elt);
  out.line(depth, FMT_COMPILE(") |> ({}map ({}))"), decoders.module, wrap->wrap);
}

// The record built from the fields of the JSON value `json`.
void write_record_reader(code_text& out, int depth, const std::optional<std::string>& type,
                         const bs_settings& p,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  const auto decode = decoders.module;
  out.line(depth, "(");
  out.line(depth + 2, "({");
  for (const auto& f : ox_emit::get_fields<reprs>(p.deref, fields)) {
    const auto name = json_name_literal(f.field->loc, f.json_fname);
    const auto value = unwrap_f_value(f, p);
    out.line_of(depth + 6, f.ocaml_fname, " =");
    out.line_of(depth + 8, decode, "decode");
    out.line(depth + 8, "(");
    write_reader(out, depth + 10, std::nullopt, p, *value);
    if (f.unwrapped)
      out.line_of(depth + 10, "|> ", decode, "fieldOptional ", name);
    else if (f.default_value)
      // In parentheses, so that defaults such as -1 or Some 3 stay one argument.
      out.line_of(depth + 10, "|> ", decode, "fieldDefault ", name, " (", *f.default_value, ")");
    else
      out.line_of(depth + 10, "|> ", decode, "field ", name);
    out.line(depth + 8, ") json;");
  }
  out.line_of(depth + 2, "} : ", type ? std::string_view(*type) : "_", ")");
  out.line(depth, ")");
}

}  // namespace

void write_reader(code_text& out, int depth, const std::optional<std::string>& type,
                  const bs_settings& p, const jmapping& x) {
  const auto adapter = [](const json::json_adapter& a) -> std::optional<std::string> {
    if (!a.ocaml_adapter) return std::nullopt;
    return a.ocaml_adapter->first;
  };
  std::visit(
      overloaded{
          [&](const mp::Abstract<reprs>&) { throw ormel::Failure("TODO: make reader"); },
          [&](const mp::Sum<reprs>& s) {
            with_adapter(out, depth, decoders,
                         adapter(mapping::get<json::repr::Sum>(s.target_repr).sum.json_sum_adapter),
                         [&](int at) { write_sum_reader(out, at, type, p, s); });
          },
          [&](const mp::Record<reprs>& r) {
            with_adapter(
                out, depth, decoders,
                adapter(mapping::get<json::repr::Record>(r.target_repr).record.json_record_adapter),
                [&](int at) {
                  out.line_of(at, decoders.module, "make (fun json ->");
                  write_record_reader(out, at + 2, type, p, r.fields);
                  out.line(at, ")");
                });
          },
          [&](const mp::Tuple<reprs>& t) {
            if (!t.cells.empty()) return tuple(out, depth, decoders, p, t);
            // The empty tuple as -j reads it: an array, whose elements are not read.
            out.line(
                depth,
                FMT_COMPILE("{0}map (fun (_ : unit list) -> ()) ({0}list ({0}make (fun _ -> ())))"),
                decoders.module);
          },
          [&](const mp::List<reprs>& l) { write_list_reader(out, depth, p, l); },
          [&](const mp::Option<reprs>& o) {
            unary(out, depth, decoders, "option_as_constr", p, *o.elt);
          },
          [&](const mp::Nullable<reprs>& o) { unary(out, depth, decoders, "nullable", p, *o.elt); },
          [&](const mp::Wrap<reprs>& w) { write_wrap_reader(out, depth, p, w); },
          [&](const auto&) { leaf(out, depth, decoders, p, x); },
      },
      x.base());
}

void make_ocaml_bs_intf(std::string& buffer, bool with_create, const mp::deref_fn<reprs>& deref,
                        const jdef& d) {
  std::string full;
  ox_emit::append_full_type_name(full, d.params, d.name);
  for (const auto* h : {&decoders, &encoders}) {
    buffer += "val ";
    buffer += h->prefix;
    buffer += d.name;
    buffer += " : ";
    append_codec_type(buffer, *h, d.params, full);
    buffer += "\n\n";
  }
  ox_emit::maybe_write_creator_intf(with_create, deref, buffer, d);
}

}  // namespace ormelgen_emit::obuckle_emit

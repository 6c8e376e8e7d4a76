// JSON writers: an OCaml expression `fun ob x -> ...` that appends the JSON text of x to the
// Buffer.t ob, written as text for every kind of mapping node.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>

#include "ormel/quote.h"
#include "ormelgen_emit/json/oj_emit.h"
#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::oj_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace json = ormel::json;

namespace {

// The adapter's function that writes, if any.
const std::string* adapter_of(const json::json_adapter& a) {
  return a.ocaml_adapter ? &a.ocaml_adapter->second : nullptr;
}

// `head (`, the writer one step deeper, then `)`.
void in_parens(code_text& out, int depth, std::string_view head, const json_settings& p,
               const jmapping& x) {
  out.line(depth, head);
  write_writer(out, depth + 2, p, x);
  out.line(depth, ")");
}

void write_variant_writer(code_text& out, int depth, const json_settings& p,
                          const std::string& tick, bool open_enum,
                          const mp::variant_mapping<reprs>& v) {
  const auto& cons = repr_of<repr::Variant>(v.ocaml_repr, "a variant").variant.cons;
  const auto name =
      make_json_string(repr_of<json::repr::Variant>(v.target_repr, "a variant").variant.json_cons);
  if (!v.arg) {
    const auto text = p.std_json ? name : "<" + name + ">";
    return out.line(depth, FMT_COMPILE("| {}{} -> Buffer.add_string ob {}"), tick, cons,
                    ormel::quote(text));
  }
  // An inline record cannot leave its constructor, so it cannot be handed to a writer.
  if (std::holds_alternative<mp::Record<reprs>>(v.arg->base()))
    error::error(v.loc,
                 "Cannot write JSON for a variant whose argument is an inline record "
                 "(not supported by OCaml); use a named record type instead");
  if (open_enum) {
    out.line(depth, FMT_COMPILE("| {}{} x -> ("), tick, cons);
    write_writer(out, depth + 4, p, *v.arg);
    return out.line(depth + 2, ") ob x;");
  }
  const std::string opening = p.std_json ? "[" : "<";
  const std::string separator = p.std_json ? "," : ":";
  const char closing = p.std_json ? ']' : '>';
  out.line(depth, FMT_COMPILE("| {}{} x ->"), tick, cons);
  out.line(depth + 2, FMT_COMPILE("Buffer.add_string ob {};"),
           ormel::quote(opening + name + separator));
  out.line(depth + 2, "(");
  write_writer(out, depth + 4, p, *v.arg);
  out.line(depth + 2, ") ob x;");
  out.line(depth + 2, FMT_COMPILE("Buffer.add_char ob {}"), ormel::quote_char(closing));
}

// `fun ob (x : t) ->` where a type is given, else `fun ob x ->`.
void write_fun_line(code_text& out, int depth, const std::optional<std::string>& type_constraint) {
  if (type_constraint) return out.line(depth, FMT_COMPILE("fun ob (x : {}) ->"), *type_constraint);
  out.line(depth, "fun ob x ->");
}

// A classic sum's writer needs its type only inside an adapter: there the annotation of the
// definition does not reach the match, whose constructors would otherwise be the last ones
// defined under those names.
bool write_sum_writer(code_text& out, int depth, const json_settings& p, const mp::Sum<reprs>& s,
                      const std::optional<std::string>& type_constraint) {
  const auto tick = ocaml::tick(repr_of<repr::Sum>(s.ocaml_repr, "a sum").kind);
  const auto& sum = repr_of<json::repr::Sum>(s.target_repr, "a sum").sum;
  const auto* adapter = adapter_of(sum.json_sum_adapter);
  return with_adapter(out, depth, "write_with_adapter", adapter, [&](int at) {
    write_fun_line(out, at, adapter ? type_constraint : std::nullopt);
    out.line(at + 2, "match x with");
    for (const auto& v : s.variants)
      write_variant_writer(out, at + 4, p, tick, sum.json_open_enum, v);
    // A sum without variants has no value to write; the case keeps the match
    // well-formed, and its type keeps string_of_ from sequencing a statement
    // that never returns (warning 21).
    if (s.variants.empty()) out.line(at + 4, "| _ -> (assert false : unit)");
    return true;
  });
}

// The key line of a field: `Buffer.add_string ob "\"name\":";`. A name of printable ASCII
// without quote or backslash is the same in JSON and in an OCaml literal but for its quotes,
// so it is copied as it is instead of escaped twice.
void write_key(code_text& out, int depth, std::string_view json_fname) {
  const bool plain = std::all_of(json_fname.begin(), json_fname.end(), [](unsigned char c) {
    return c >= 32 && c <= 126 && c != '"' && c != '\\';
  });
  if (plain) return out.line_of(depth, R"(Buffer.add_string ob "\")", json_fname, R"(\":";)");
  auto key = make_json_string(std::string(json_fname));
  key += ':';
  out.line_of(depth, "Buffer.add_string ob ", ormel::quote(key), ";");
}

// One field at the depth: its key and value, after a comma unless it is the first field
// written. `x` is how the record's fields are reached ("x." or "x#").
void write_field_writer(code_text& out, int depth, const json_settings& p,
                        const ox_emit::json_field_info<reprs>& f, std::string_view x) {
  // The value is written in two pieces: x and the field's access, or x alone.
  const auto app = [&](std::string_view value, std::string_view field, int at) {
    const auto writer = unwrap_f_value(p, f);
    out.line(at, "if !is_first then");
    out.line(at + 2, "is_first := false");
    out.line(at, "else");
    out.line(at + 2, "Buffer.add_char ob ',';");
    write_key(out, at, f.json_fname);
    in_parens(out, at, "(", p, *writer);
    out.line_of(at + 2, "ob ", value, field, ";");
  };
  if (f.optional) x = "x.";
  if (f.unwrapped) {
    out.line_of(depth, "(match ", x, f.ocaml_fname, " with None -> () | Some x ->");
    app("x", "", depth + 2);
    out.line(depth, ");");
  } else if (f.optional && !p.force_defaults) {
    out.line_of(depth, "if ", x, f.ocaml_fname, " <> ", f.default_value.value_or(""), " then (");
    app(x, f.ocaml_fname, depth + 2);
    out.line(depth, ");");
  } else {
    app(x, f.ocaml_fname, depth);
  }
}

bool write_record_writer(code_text& out, int depth, const json_settings& p,
                         const mp::Record<reprs>& r,
                         const std::optional<std::string>& type_constraint) {
  const auto kind = repr_of<repr::Record>(r.ocaml_repr, "a record").kind;
  const auto& record = repr_of<json::repr::Record>(r.target_repr, "a record").record;
  // Every field's default is found before any field is written, so that a missing one fails
  // first.
  const auto fields = ox_emit::get_fields(p.deref, r.fields);
  const std::string_view x = kind == ocaml::ocaml_record::Record ? "x." : "x#";
  return with_adapter(out, depth, "write_with_adapter", adapter_of(record.json_record_adapter),
                      [&](int at) {
                        write_fun_line(out, at, type_constraint);
                        out.line(at + 2, "Buffer.add_char ob '{';");
                        out.line(at + 2, "let is_first = ref true in");
                        for (const auto& f : fields) write_field_writer(out, at + 2, p, f, x);
                        out.line(at + 2, "Buffer.add_char ob '}';");
                        return true;
                      });
}

void write_tuple_writer(code_text& out, int depth, const json_settings& p,
                        const mp::Tuple<reprs>& t) {
  const int n = static_cast<int>(t.cells.size());
  const auto [opening, closing] = p.std_json ? std::pair{'[', ']'} : std::pair{'(', ')'};
  out.line(depth, "fun ob x ->");
  out.line(depth + 2, FMT_COMPILE("Buffer.add_char ob {};"), ormel::quote_char(opening));
  for (int i = 0; i < n; ++i) {
    if (i > 0) out.line(depth + 2, "Buffer.add_char ob ',';");
    out.line(depth + 2, FMT_COMPILE("(let {} = x in"), ox_emit::nth("x", i, n));
    out.line(depth + 2, "(");
    write_writer(out, depth + 4, p, *t.cells[static_cast<std::size_t>(i)].value);
    out.line(depth + 2, ") ob x");
    out.line(depth + 2, ");");
  }
  out.line(depth + 2, FMT_COMPILE("Buffer.add_char ob {};"), ormel::quote_char(closing));
}

void write_list_writer(code_text& out, int depth, const json_settings& p,
                       const mp::List<reprs>& l) {
  const bool array = repr_of<repr::List>(l.ocaml_repr, "a list").kind == ocaml::ocaml_list::Array;
  if (repr_of<json::repr::List>(l.target_repr, "a list").repr == json::json_list::Array)
    return in_parens(
        out, depth,
        array ? "Ormelgen_runtime.Oj_run.write_array (" : "Ormelgen_runtime.Oj_run.write_list (", p,
        *l.elt);
  const auto [key, value] = ox_emit::get_assoc_type(p.deref, l.loc, l.elt);
  out.line(depth, array ? "Ormelgen_runtime.Oj_run.write_assoc_array ("
                        : "Ormelgen_runtime.Oj_run.write_assoc_list (");
  write_writer(out, depth + 2, p, *key);
  in_parens(out, depth, ") (", p, *value);
}

}  // namespace

mp::ptr<reprs> unwrap_f_value(const json_settings& p,
                              const ox_emit::json_field_info<reprs>& field) {
  if (!field.unwrapped) return field.field->value;
  return ocaml::unwrap_option<reprs>(p.deref(field.field->value));
}

bool write_writer(code_text& out, int depth, const json_settings& p, const jmapping& x,
                  const std::optional<std::string>& type_constraint) {
  return std::visit(overloaded{
                        [&](const mp::Sum<reprs>& s) {
                          return write_sum_writer(out, depth, p, s, type_constraint);
                        },
                        [&](const mp::Record<reprs>& r) {
                          return write_record_writer(out, depth, p, r, type_constraint);
                        },
                        [&](const mp::Tuple<reprs>& t) {
                          repr_of<repr::Tuple>(t.ocaml_repr, "a tuple");
                          repr_of<json::repr::Tuple>(t.target_repr, "a tuple");
                          write_tuple_writer(out, depth, p, t);
                          return true;
                        },
                        [&](const mp::List<reprs>& l) {
                          write_list_writer(out, depth, p, l);
                          return false;
                        },
                        [&](const mp::Option<reprs>& o) {
                          repr_of<json::repr::Option>(o.target_repr, "an option");
                          in_parens(out, depth,
                                    p.std_json ? "Ormelgen_runtime.Oj_run.write_std_option ("
                                               : "Ormelgen_runtime.Oj_run.write_option (",
                                    p, *o.elt);
                          return false;
                        },
                        [&](const mp::Nullable<reprs>& n) {
                          repr_of<json::repr::Nullable>(n.target_repr, "a nullable");
                          in_parens(out, depth, "Ormelgen_runtime.Oj_run.write_nullable (", p,
                                    *n.elt);
                          return false;
                        },
                        [&](const mp::Wrap<reprs>& w) {
                          const auto& wrap = repr_of<repr::Wrap>(w.ocaml_repr, "a wrap").wrap;
                          if (!wrap) return write_writer(out, depth, p, *w.elt);
                          out.line(depth, "fun ob x -> (");
                          out.line(depth + 2, FMT_COMPILE("let x = ( {} ) x in ("), wrap->unwrap);
                          write_writer(out, depth + 4, p, *w.elt);
                          out.line(depth + 2, ") ob x)");
                          return false;
                        },
                        [&](const auto&) {
                          if (is_simple(x)) {
                            out.line(depth, get_writer_name(p, x));
                          } else {
                            write_application(
                                out, depth, x, "write_",
                                [&](const jmapping& a) { return get_writer_name(p, a, true); },
                                [&](const jmapping& a, int at) { write_writer(out, at, p, a); });
                          }
                          return false;
                        },
                    },
                    x.base());
}

}  // namespace ormelgen_emit::oj_emit

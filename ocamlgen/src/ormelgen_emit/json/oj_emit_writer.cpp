// JSON writers: an OCaml expression `fun ob x -> ...` that appends the JSON text of x to the
// Buffer.t ob, written as text for every kind of mapping node.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>

#include "ormel/quote.h"
#include "ormelgen_emit/common/overloaded.h"
#include "ormelgen_emit/json/oj_emit.h"

namespace ormelgen_emit::oj_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace json = ormel::json;

namespace {

// The adapter's function that writes, if any.
const std::string* adapter_of(const json::json_adapter& a) {
  return a.ocaml_adapter ? &a.ocaml_adapter->second : nullptr;
}

// The runtime's function that writes what the adapter's restore returns. Under -j-std it is the
// standard one: restore may return tuples, variants or NaN, which only the extended syntax holds.
std::string_view adapter_wrapper(const json_settings& p) {
  return p.std_json ? "write_std_with_adapter" : "write_with_adapter";
}

void write_variant_writer(code_text& out, const json_settings& p, const std::string& tick,
                          bool open_enum, const mp::variant_mapping<reprs>& v) {
  const auto& cons = repr_of<repr::Variant>(v.ocaml_repr, "a variant").variant.cons;
  const auto name =
      make_json_string(repr_of<json::repr::Variant>(v.target_repr, "a variant").variant.json_cons);
  if (!v.arg)
    return out.emit("| $tick$$cons$ -> Buffer.add_string ob $text$"_code,
                    {{"tick", tick},
                     {"cons", cons},
                     {"text", ormel::quote(p.std_json ? name : "<" + name + ">")}});
  // An inline record cannot leave its constructor, so it cannot be handed to a writer.
  if (std::holds_alternative<mp::Record<reprs>>(v.arg->base()))
    error::error(v.loc,
                 "Cannot write JSON for a variant whose argument is an inline record "
                 "(not supported by OCaml); use a named record type instead");
  const auto arg = [&] { write_writer(out, p, *v.arg); };
  if (open_enum)
    return out.emit(R"(
      | $tick$$cons$ x -> (
          $arg$
        ) ob x;
    )"_code,
                    {{"tick", tick}, {"cons", cons}, {"arg", arg}});
  out.emit(R"(
    | $tick$$cons$ x ->
      Buffer.add_string ob $opening$;
      (
        $arg$
      ) ob x;
      Buffer.add_char ob $closing$
  )"_code,
           {{"tick", tick},
            {"cons", cons},
            {"opening", ormel::quote((p.std_json ? "[" : "<") + name + (p.std_json ? "," : ":"))},
            {"arg", arg},
            {"closing", p.std_json ? "']'" : "'>'"}});
}

// The parameter of `fun ob <x> ->`: typed where a type is given.
std::string fun_param(const std::optional<std::string>& type_constraint) {
  return type_constraint ? fmt::format(FMT_COMPILE("(x : {})"), *type_constraint) : "x";
}

// A classic sum's writer needs its type only inside an adapter: there the annotation of the
// definition does not reach the match, whose constructors would otherwise be the last ones
// defined under those names.
bool write_sum_writer(code_text& out, const json_settings& p, const mp::Sum<reprs>& s,
                      const std::optional<std::string>& type_constraint) {
  const auto tick = ocaml::tick(repr_of<repr::Sum>(s.ocaml_repr, "a sum").kind);
  const auto& sum = repr_of<json::repr::Sum>(s.target_repr, "a sum").sum;
  const auto* adapter = adapter_of(sum.json_sum_adapter);
  return with_adapter(out, adapter_wrapper(p), adapter, [&] {
    // A sum without variants has no value to write; the catch-all keeps the match
    // well-formed, and its type keeps string_of_ from sequencing a statement that never
    // returns (warning 21).
    out.emit(R"(
      fun ob $x$ ->
        match$attr$ x with
          $variants$
          $no_variant$
    )"_code,
             {{"x", fun_param(adapter ? type_constraint : std::nullopt)},
              {"attr", ox_emit::variant_match_attr(s.variants)},
              {"variants",
               [&] {
                 for (const auto& v : s.variants)
                   write_variant_writer(out, p, tick, sum.json_open_enum, v);
               }},
              {"no_variant", s.variants.empty() ? "| _ -> (assert false : unit)" : ""}});
    return true;
  });
}

// The OCaml literal of a field's key, `"\"name\":"`. A name of printable ASCII without quote or
// backslash is the same in JSON and in an OCaml literal but for its quotes, so it is copied as
// it is instead of escaped twice.
std::string key_literal(std::string_view json_fname) {
  const bool plain = std::all_of(json_fname.begin(), json_fname.end(), [](unsigned char c) {
    return c >= 32 && c <= 126 && c != '"' && c != '\\';
  });
  if (plain) return fmt::format(FMT_COMPILE(R"("\"{}\":")"), json_fname);
  return ormel::quote(make_json_string(std::string(json_fname)) + ':');
}

// A field's key and value, after a comma unless it is the first field written: the value
// `ob <x><field>`.
void write_member_writer(code_text& out, const json_settings& p,
                         const ox_emit::json_field_info<reprs>& f, std::string_view x,
                         std::string_view field) {
  static constexpr auto member_writer = R"(
    if !is_first then
      is_first := false
    else
      Buffer.add_char ob ',';
    Buffer.add_string ob $key$;
    (
      $writer$
    )
      ob $x$$field$;
  )"_code;
  out.emit(member_writer, {{"key", key_literal(f.json_fname)},
                           {"writer", [&] { write_writer(out, p, *unwrap_f_value(p, f)); }},
                           {"x", x},
                           {"field", field}});
}

// One field: an unwrapped option's member is written for Some only, an optional field's
// (unless defaults are forced) where it differs from its default. `x` is how the record's
// fields are reached ("x." or "x#"). Some is the first case, which OCaml does not check: a
// later one would be unreachable where the option's element has no value (an empty sum).
void write_field_writer(code_text& out, const json_settings& p,
                        const ox_emit::json_field_info<reprs>& f, std::string_view x) {
  if (f.optional) x = "x.";
  if (f.unwrapped)
    return out.emit(R"(
      (match $x$$field$ with Some x ->
        $member$
      | None -> ());
    )"_code,
                    {{"x", x}, {"field", f.ocaml_fname}, {"member", [&] {
                                                            write_member_writer(out, p, f, "x", "");
                                                          }}});
  if (f.optional && !p.force_defaults)
    return out.emit(R"(
      if $x$$field$ <> $default$ then (
        $member$
      );
    )"_code,
                    {{"x", x},
                     {"field", f.ocaml_fname},
                     {"default", f.default_value ? std::string_view(*f.default_value) : ""},
                     {"member", [&] { write_member_writer(out, p, f, x, f.ocaml_fname); }}});
  write_member_writer(out, p, f, x, f.ocaml_fname);
}

bool write_record_writer(code_text& out, const json_settings& p, const mp::Record<reprs>& r,
                         const std::optional<std::string>& type_constraint) {
  const auto kind = repr_of<repr::Record>(r.ocaml_repr, "a record").kind;
  const auto& record = repr_of<json::repr::Record>(r.target_repr, "a record").record;
  // Every field's default is found before any field is written, so that a missing one fails
  // first.
  const auto fields = ox_emit::get_fields(p.deref, r.fields);
  const std::string_view x = kind == ocaml::ocaml_record::Record ? "x." : "x#";
  return with_adapter(out, adapter_wrapper(p), adapter_of(record.json_record_adapter), [&] {
    static constexpr auto record_writer = R"(
      fun ob $x$ ->
        Buffer.add_char ob '{';
        let is_first = ref true in
        $fields$
        Buffer.add_char ob '}';
    )"_code;
    out.emit(record_writer, {{"x", fun_param(type_constraint)}, {"fields", [&] {
                                                                   for (const auto& f : fields)
                                                                     write_field_writer(out, p, f,
                                                                                        x);
                                                                 }}});
    return true;
  });
}

void write_tuple_writer(code_text& out, const json_settings& p, const mp::Tuple<reprs>& t) {
  const int n = static_cast<int>(t.cells.size());
  const auto cells = [&] {
    for (int i = 0; i < n; ++i)
      out.emit(
          R"(
        $comma$
        (let $pattern$ = x in
        (
          $writer$
        ) ob x
        );
      )"_code,
          {{"comma", i > 0 ? "Buffer.add_char ob ',';" : ""},
           {"pattern", ox_emit::nth("x", i, n)},
           {"writer", [&] { write_writer(out, p, *t.cells[static_cast<std::size_t>(i)].value); }}});
  };
  out.emit(R"(
    fun ob x ->
      Buffer.add_char ob $opening$;
      $cells$
      Buffer.add_char ob $closing$;
  )"_code,
           {{"opening", p.std_json ? "'['" : "'('"},
            {"cells", cells},
            {"closing", p.std_json ? "']'" : "')'"}});
}

}  // namespace

mp::ptr<reprs> unwrap_f_value(const json_settings& p,
                              const ox_emit::json_field_info<reprs>& field) {
  if (!field.unwrapped) return field.field->value;
  return ocaml::unwrap_option<reprs>(p.deref(field.field->value));
}

bool write_writer(code_text& out, const json_settings& p, const jmapping& x,
                  const std::optional<std::string>& type_constraint) {
  return std::visit(
      overloaded{
          [&](const mp::Sum<reprs>& s) { return write_sum_writer(out, p, s, type_constraint); },
          [&](const mp::Record<reprs>& r) {
            return write_record_writer(out, p, r, type_constraint);
          },
          [&](const mp::Tuple<reprs>& t) {
            repr_of<repr::Tuple>(t.ocaml_repr, "a tuple");
            repr_of<json::repr::Tuple>(t.target_repr, "a tuple");
            write_tuple_writer(out, p, t);
            return true;
          },
          [&](const mp::List<reprs>& l) {
            write_list_code(out, p, l, "write_",
                            [&](const jmapping& a) { write_writer(out, p, a); });
            return false;
          },
          [&](const mp::Option<reprs>& o) {
            repr_of<json::repr::Option>(o.target_repr, "an option");
            write_run_call(out, p.std_json ? "write_std_option" : "write_option",
                           [&] { write_writer(out, p, *o.elt); });
            return false;
          },
          [&](const mp::Nullable<reprs>& n) {
            repr_of<json::repr::Nullable>(n.target_repr, "a nullable");
            write_run_call(out, "write_nullable", [&] { write_writer(out, p, *n.elt); });
            return false;
          },
          [&](const mp::Wrap<reprs>& w) {
            const auto& wrap = repr_of<repr::Wrap>(w.ocaml_repr, "a wrap").wrap;
            if (!wrap) return write_writer(out, p, *w.elt);
            out.emit(R"(
              fun ob x -> (
                let x = ( $unwrap$ ) x in (
                  $writer$
                ) ob x)
            )"_code,
                     {{"unwrap", wrap->unwrap}, {"writer", [&] { write_writer(out, p, *w.elt); }}});
            return false;
          },
          [&](const auto&) {
            write_named(
                out, x, "write_",
                [&](const jmapping& a, bool paren) { return get_writer_name(p, a, paren); },
                [&](const jmapping& a) { write_writer(out, p, a); });
            return false;
          },
      },
      x.base());
}

}  // namespace ormelgen_emit::oj_emit

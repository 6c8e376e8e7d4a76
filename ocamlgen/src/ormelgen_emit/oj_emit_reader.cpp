// JSON readers: the layout tree of an OCaml expression `fun p lb -> ...` that reads one value
// from Yojson's lexer, for every kind of node; records and tuples have their own files.
#include <fmt/compile.h>
#include <fmt/format.h>

#include "ormel/quote.h"
#include "ormelgen_emit/oj_emit.h"
#include "ormelgen_emit/overloaded.h"

namespace ormelgen_emit::oj_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace json = ormel::json;
using indent::block;
using indent::inline_;
using indent::line;
using indent::seq;

namespace {

code with_adapter(const json::json_adapter& adapter, code reader) {
  if (!adapter.ocaml_adapter) return reader;
  return seq(line(FMT_COMPILE("Ormelgen_runtime.Oj_run.read_with_adapter {} ("),
                  adapter.ocaml_adapter->first),
             block(std::move(reader)), line(")"));
}

code function_form(code body) {
  return seq(indent::annot("fun", line("fun p lb ->")), block(std::move(body)));
}

// "let x = (", the argument's reader applied to p and lb, "in".
code read_argument(const json_settings& p, const jmapping& arg) {
  return seq(line("let x = ("),
             block(seq(block(make_reader(p, std::nullopt, arg)), line(") p lb"))), line("in"));
}

// (JSON tag, body) of one case: no tag for the catch-all of an open enum. std: the string and
// array forms, else the angle-bracket form.
std::pair<std::optional<std::string>, code> make_case_reader(
    const json_settings& p, const std::optional<std::string>& type_annot, const std::string& tick,
    bool open_enum, bool std, const mp::variant_mapping<reprs>& v) {
  const auto& cons = repr_of<repr::Variant>(v.ocaml_repr, "a variant").variant.cons;
  const auto& tag = repr_of<json::repr::Variant>(v.target_repr, "a variant").variant.json_cons;
  const auto v0 = ox_emit::opt_annot(type_annot, tick + cons);
  const auto v1 = ox_emit::opt_annot(type_annot, tick + cons + " x");
  if (!v.arg) {
    if (std) return {tag, seq(line(v0))};
    return {tag,
            seq(line("Yojson.Safe.read_space p lb;"), line("Yojson.Safe.read_gt p lb;"), line(v0))};
  }
  // The catch-all's x is the tag read; in the angle form the closing ">" follows it.
  if (open_enum) {
    if (std) return {std::nullopt, seq(line(v1))};
    return {std::nullopt,
            seq(line("Yojson.Safe.read_space p lb;"), line("Yojson.Safe.read_gt p lb;"), line(v1))};
  }
  code body;
  if (std) {
    body = seq(line("Yojson.Safe.read_space p lb;"), line("Yojson.Safe.read_comma p lb;"),
               line("Yojson.Safe.read_space p lb;"));
  } else {
    body = seq(line("Ormelgen_runtime.Oj_run.read_until_field_value p lb;"));
  }
  for (auto& n : read_argument(p, *v.arg)) body.push_back(std::move(n));
  body.push_back(line("Yojson.Safe.read_space p lb;"));
  body.push_back(line(std ? "Yojson.Safe.read_rbr p lb;" : "Yojson.Safe.read_gt p lb;"));
  body.push_back(line(v1));
  return {tag, std::move(body)};
}

code make_cases_reader(const json_settings& p, const std::optional<std::string>& type_annot,
                       const std::string& tick, bool open_enum, bool std,
                       const std::vector<const mp::variant_mapping<reprs>*>& variants) {
  code cases;
  std::optional<code> catch_all;
  for (const auto* v : variants) {
    auto [tag, body] = make_case_reader(p, type_annot, tick, open_enum, std, *v);
    if (tag) {
      cases.push_back(
          inline_(seq(line(FMT_COMPILE("| {} ->"), ormel::quote(*tag)), block(std::move(body)))));
    } else {
      if (catch_all) throw std::logic_error("Oj_emit: two catch-all cases");
      catch_all = std::move(body);
    }
  }
  cases.push_back(line("| x ->"));
  cases.push_back(block(catch_all ? std::move(*catch_all)
                                  : seq(line("Ormelgen_runtime.Oj_run.invalid_variant_tag p x"))));
  return cases;
}

// Three matches over the tag, one per form of a variant: <"A"> or <"A":v>, "A", ["A",v].
code make_sum_reader(const json_settings& p, const std::optional<std::string>& type_annot,
                     const mp::Sum<reprs>& s) {
  const auto tick = ocaml::tick(repr_of<repr::Sum>(s.ocaml_repr, "a sum").kind);
  const auto& sum = repr_of<json::repr::Sum>(s.target_repr, "a sum").sum;
  const bool open_enum = sum.json_open_enum;
  std::vector<const mp::variant_mapping<reprs>*> all, strings, arrays;
  for (const auto& v : s.variants) {
    all.push_back(&v);
    (!v.arg || open_enum ? strings : arrays).push_back(&v);
  }
  const auto match = [&](const std::string& head,
                         const std::vector<const mp::variant_mapping<reprs>*>& vs, bool std) {
    return block(seq(block(seq(line("match " + head + " p lb with"),
                               block(make_cases_reader(p, type_annot, tick, open_enum, std, vs)))),
                     line(")")));
  };
  return with_adapter(
      sum.json_sum_adapter,
      function_form(seq(inline_(seq(
          line("Yojson.Safe.read_space p lb;"),
          line("match Yojson.Safe.start_any_variant p lb with"),
          block(seq(line("| `Edgy_bracket -> ("), match("Yojson.Safe.read_ident", all, false),
                    line("| `Double_quote -> ("), match("Yojson.Safe.finish_string", strings, true),
                    line("| `Square_bracket -> ("),
                    match("Ormelgen_runtime.Oj_run.read_string", arrays, true))))))));
}

// An option is read as the sum [ None | Some of 'a ] with classic constructors, in its three
// forms: written as text, the element's reader (made once) pasted where the value is read.
code make_option_reader(const json_settings& p, const mp::Option<reprs>& o) {
  const auto elt = make_reader(p, std::nullopt, *o.elt);
  indent::text_code body;
  auto& text = body.text;
  // The argument, the closing token (read by `closing`), the value, and the other tags.
  const auto some = [&](std::string_view closing) {
    body.paste(elt, 14);
    fmt::format_to(std::back_inserter(text), FMT_COMPILE(R"(            ) p lb
          in
          Yojson.Safe.read_space p lb;
          Yojson.Safe.{} p lb;
          (Some x : _ option)
        | x ->
          Ormelgen_runtime.Oj_run.invalid_variant_tag p x
    )
)"),
                   closing);
  };
  text += R"(Yojson.Safe.read_space p lb;
match Yojson.Safe.start_any_variant p lb with
  | `Edgy_bracket -> (
      match Yojson.Safe.read_ident p lb with
        | "None" ->
          Yojson.Safe.read_space p lb;
          Yojson.Safe.read_gt p lb;
          (None : _ option)
        | "Some" ->
          Ormelgen_runtime.Oj_run.read_until_field_value p lb;
          let x = (
)";
  some("read_gt");
  text += R"(  | `Double_quote -> (
      match Yojson.Safe.finish_string p lb with
        | "None" ->
          (None : _ option)
        | x ->
          Ormelgen_runtime.Oj_run.invalid_variant_tag p x
    )
  | `Square_bracket -> (
      match Ormelgen_runtime.Oj_run.read_string p lb with
        | "Some" ->
          Yojson.Safe.read_space p lb;
          Yojson.Safe.read_comma p lb;
          Yojson.Safe.read_space p lb;
          let x = (
)";
  some("read_rbr");
  return function_form(std::move(body).finish());
}

code make_list_reader(const json_settings& p, const mp::List<reprs>& l) {
  const bool array = repr_of<repr::List>(l.ocaml_repr, "a list").kind == ocaml::ocaml_list::Array;
  if (repr_of<json::repr::List>(l.target_repr, "a list").repr == json::json_list::Array)
    return seq(line(array ? "Ormelgen_runtime.Oj_run.read_array ("
                          : "Ormelgen_runtime.Oj_run.read_list ("),
               block(make_reader(p, std::nullopt, *l.elt)), line(")"));
  const auto [key, value] = ox_emit::get_assoc_type(p.deref, l.loc, l.elt);
  return seq(line(array ? "Ormelgen_runtime.Oj_run.read_assoc_array ("
                        : "Ormelgen_runtime.Oj_run.read_assoc_list ("),
             block(make_reader(p, std::nullopt, *key)), line(") ("),
             block(make_reader(p, std::nullopt, *value)), line(")"));
}

}  // namespace

code make_reader(const json_settings& p, const std::optional<std::string>& type_annot,
                 const jmapping& x) {
  return std::visit(
      overloaded{
          [&](const mp::Sum<reprs>& s) { return make_sum_reader(p, type_annot, s); },
          [&](const mp::Record<reprs>& r) {
            const auto kind = repr_of<repr::Record>(r.ocaml_repr, "a record").kind;
            const auto& record = repr_of<json::repr::Record>(r.target_repr, "a record").record;
            if (kind == ocaml::ocaml_record::Object)
              error::error(r.loc, "Sorry, OCaml objects are not supported");
            return with_adapter(
                record.json_record_adapter,
                function_form(make_record_reader(p, type_annot, r.loc, r.fields, record)));
          },
          [&](const mp::Tuple<reprs>& t) {
            repr_of<json::repr::Tuple>(t.target_repr, "a tuple");
            return function_form(make_tuple_reader(p, t.cells));
          },
          [&](const mp::List<reprs>& l) { return make_list_reader(p, l); },
          [&](const mp::Option<reprs>& o) {
            repr_of<json::repr::Option>(o.target_repr, "an option");
            return make_option_reader(p, o);
          },
          [&](const mp::Nullable<reprs>& n) {
            repr_of<json::repr::Nullable>(n.target_repr, "a nullable");
            return seq(line("fun p lb ->"),
                       block(seq(line("Yojson.Safe.read_space p lb;"),
                                 line("(if Yojson.Safe.read_null_if_possible p lb then None"),
                                 line("else Some (("), block(make_reader(p, std::nullopt, *n.elt)),
                                 line(") p lb) : _ option)"))));
          },
          [&](const mp::Wrap<reprs>& w) {
            const auto& wrap = repr_of<repr::Wrap>(w.ocaml_repr, "a wrap").wrap;
            if (!wrap) return make_reader(p, type_annot, *w.elt);
            return seq(line("fun p lb ->"),
                       block(seq(line("let x = ("), block(make_reader(p, type_annot, *w.elt)),
                                 line(") p lb in"), line(FMT_COMPILE("( {} ) x"), wrap->wrap))));
          },
          [&](const auto&) {
            if (is_simple(x)) return seq(line(get_reader_name(x)));
            return make_application(
                x, "read_", [](const jmapping& a) { return get_reader_name(a, true); },
                [&](const jmapping& a) { return make_reader(p, std::nullopt, a); });
          },
      },
      x.base());
}

}  // namespace ormelgen_emit::oj_emit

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

// Uses the first half of the adapter pair; the writers use the second. Without an adapter the
// reader comes back unchanged. The reader lands in parentheses as an argument of the runtime call,
// so it must be a complete function expression.
code with_adapter(const json::json_adapter& adapter, code reader) {
  if (!adapter.ocaml_adapter) return reader;
  return seq(line(FMT_COMPILE("Ormelgen_runtime.Oj_run.read_with_adapter {} ("),
                  adapter.ocaml_adapter->first),
             block(std::move(reader)), line(")"));
}

// The body may use p and lb freely, since this head is what binds them.
code function_form(code body) {
  return seq(indent::annot("fun", line("fun p lb ->")), block(std::move(body)));
}

// The cases of one of a sum's three matches, at depth 8 of the reader's body, each body at 10;
// the catch-all of an open enum (its x is the tag read) comes last. std: the string and array
// forms, else the angle-bracket form, where the closing ">" follows the value.
void add_cases(indent::text_code& out, const json_settings& p,
               const std::optional<std::string>& type_annot, const std::string& tick,
               bool open_enum, bool std, const std::vector<const mp::variant_mapping<reprs>*>& vs) {
  auto& text = out.text;
  // In the angle-bracket form of a constant, as in <"A">, the ">" is still unread when the tag has
  // matched, so it must be consumed before the value is returned. A plain string is complete once
  // its tag is read, so nothing is added there.
  const std::string_view close = std ? "" : R"(          Yojson.Safe.read_space p lb;
          Yojson.Safe.read_gt p lb;
)";
  std::optional<std::string> catch_all;  // its value
  for (const auto* v : vs) {
    const auto& cons = repr_of<repr::Variant>(v->ocaml_repr, "a variant").variant.cons;
    const auto& tag = repr_of<json::repr::Variant>(v->target_repr, "a variant").variant.json_cons;
    if (!v->arg) {
      fmt::format_to(std::back_inserter(text), FMT_COMPILE("        | {} ->\n{}          {}\n"),
                     ormel::quote(tag), close, ox_emit::opt_annot(type_annot, tick + cons));
      continue;
    }
    const auto value = ox_emit::opt_annot(type_annot, tick + cons + " x");
    // A variant with an argument in an open enum gets no case of its own. Its value is kept until
    // after the loop, because a case on a bare x placed earlier would hide the tags that follow
    // it.
    if (open_enum) {
      // Only one case can take the unknown tags, so a second such variant here is an internal
      // error.
      if (catch_all) throw std::logic_error("Oj_emit: two catch-all cases");
      catch_all = value;
      continue;
    }
    fmt::format_to(std::back_inserter(text), FMT_COMPILE("        | {} ->\n"), ormel::quote(tag));
    // The array form ["A",v] spells out the comma between tag and value, while the bracket form
    // leaves the separator to one runtime call. Both texts end with an open "let x = (", which the
    // text after the pasted reader closes and applies to p and lb.
    text += std ? R"(          Yojson.Safe.read_space p lb;
          Yojson.Safe.read_comma p lb;
          Yojson.Safe.read_space p lb;
          let x = (
)"
                : R"(          Ormelgen_runtime.Oj_run.read_until_field_value p lb;
          let x = (
)";
    // Depth 14 puts the reader two columns inside its closing parenthesis, which stands at column
    // 12.
    out.paste(make_reader(p, std::nullopt, *v->arg), 14);
    // The closing token is read only after x is bound, so the argument has been consumed by then.
    // The constructor is applied last.
    fmt::format_to(std::back_inserter(text), FMT_COMPILE(R"(            ) p lb
          in
          Yojson.Safe.read_space p lb;
          Yojson.Safe.{} p lb;
          {}
)"),
                   std ? "read_rbr" : "read_gt", value);
  }
  text += "        | x ->\n";
  // For an open enum, x is the tag just read and becomes the constructor's argument. In the
  // bracket form the ">" still has to be consumed first. Otherwise an unmatched tag is reported at
  // run time.
  if (catch_all)
    fmt::format_to(std::back_inserter(text), FMT_COMPILE("{}          {}\n"), close, *catch_all);
  else
    text += "          Ormelgen_runtime.Oj_run.invalid_variant_tag p x\n";
}

// Three matches over the tag, one per form of a variant: <"A"> or <"A":v>, "A", ["A",v]; written
// as text, each argument's reader pasted in.
code make_sum_reader(const json_settings& p, const std::optional<std::string>& type_annot,
                     const mp::Sum<reprs>& s) {
  // This prefix depends on the kind of OCaml sum and goes before each constructor, so the same
  // templates serve each kind.
  const auto tick = ocaml::tick(repr_of<repr::Sum>(s.ocaml_repr, "a sum").kind);
  const auto& sum = repr_of<json::repr::Sum>(s.target_repr, "a sum").sum;
  const bool open_enum = sum.json_open_enum;
  // A closed sum with A and B of int gives all = A, B, strings = A and arrays = B. In an open enum
  // the variants with arguments go to strings too, which leaves arrays empty, so its array match
  // holds just the failing case. The pointers refer into s.variants and are used before this
  // function returns.
  std::vector<const mp::variant_mapping<reprs>*> all, strings, arrays;
  for (const auto& v : s.variants) {
    all.push_back(&v);
    (!v.arg || open_enum ? strings : arrays).push_back(&v);
  }
  indent::text_code body;
  // Emits one arm of the outer match. head is the runtime or Yojson call that reads the tag in
  // that form, and its result is what the cases from add_cases match on.
  const auto match = [&](std::string_view form, std::string_view head,
                         const std::vector<const mp::variant_mapping<reprs>*>& vs, bool std) {
    fmt::format_to(std::back_inserter(body.text),
                   FMT_COMPILE("  | `{} -> (\n      match {} p lb with\n"), form, head);
    add_cases(body, p, type_annot, tick, open_enum, std, vs);
    body.text += "    )\n";
  };
  body.text += "Yojson.Safe.read_space p lb;\nmatch Yojson.Safe.start_any_variant p lb with\n";
  // Brackets can hold a variant with or without an argument, so this arm gets the whole list,
  // while the next two split it.
  match("Edgy_bracket", "Yojson.Safe.read_ident", all, false);
  match("Double_quote", "Yojson.Safe.finish_string", strings, true);
  match("Square_bracket", "Ormelgen_runtime.Oj_run.read_string", arrays, true);
  // The adapter wraps the finished function, not its body, so it sees the input before a tag is
  // read.
  return with_adapter(sum.json_sum_adapter, function_form(std::move(body).finish()));
}

// An option is read as the sum [ None | Some of 'a ] with classic constructors, in its three
// forms: written as text, the element's reader (made once) pasted where the value is read.
code make_option_reader(const json_settings& p, const mp::Option<reprs>& o) {
  // The annotation is dropped because it names the option's type, not the element's.
  const auto elt = make_reader(p, std::nullopt, *o.elt);
  indent::text_code body;
  auto& text = body.text;
  // The argument, the closing token (read by `closing`), the value, and the other tags.
  const auto some = [&](std::string_view closing) {
    // The text before this call must end with an open "let x = (". The text that follows closes
    // it, reads the closing token and also ends the match arm, so a new arm can start right after.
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
  // In the array form "Some" is the one accepted tag. A None comes as a string, or in brackets.
  some("read_rbr");
  return function_form(std::move(body).finish());
}

// Two independent choices pick one of four runtime functions: whether OCaml holds a list or an
// array, and whether the JSON is an array or an association of keys to values.
code make_list_reader(const json_settings& p, const mp::List<reprs>& l) {
  const bool array = repr_of<repr::List>(l.ocaml_repr, "a list").kind == ocaml::ocaml_list::Array;
  if (repr_of<json::repr::List>(l.target_repr, "a list").repr == json::json_list::Array)
    return seq(line(array ? "Ormelgen_runtime.Oj_run.read_array ("
                          : "Ormelgen_runtime.Oj_run.read_list ("),
               block(make_reader(p, std::nullopt, *l.elt)), line(")"));
  // For the association form the element type is split into a key type and a value type. Each gets
  // its own reader, passed in the order key, value.
  const auto [key, value] = ox_emit::get_assoc_type(p.deref, l.loc, l.elt);
  return seq(line(array ? "Ormelgen_runtime.Oj_run.read_assoc_array ("
                        : "Ormelgen_runtime.Oj_run.read_assoc_list ("),
             block(make_reader(p, std::nullopt, *key)), line(") ("),
             block(make_reader(p, std::nullopt, *value)), line(")"));
}

}  // namespace

// Returns an OCaml function expression for each kind of node, so a caller can put it in
// parentheses and apply it to p and lb. The annotation names the type of x itself: sums and
// records use it, a wrap hands it on to its inner type, and readers of elements, cells, fields and
// arguments get none.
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
            // make_record_reader gives a body without its head, so the function form goes around
            // it first and the adapter around the whole.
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
            // Space is skipped first, so that the test for null looks at the start of the value.
            // When null is found the element's reader does not run and the result is None;
            // otherwise its result is put in Some.
            return seq(line("fun p lb ->"),
                       block(seq(line("Yojson.Safe.read_space p lb;"),
                                 line("(if Yojson.Safe.read_null_if_possible p lb then None"),
                                 line("else Some (("), block(make_reader(p, std::nullopt, *n.elt)),
                                 line(") p lb) : _ option)"))));
          },
          [&](const mp::Wrap<reprs>& w) {
            const auto& wrap = repr_of<repr::Wrap>(w.ocaml_repr, "a wrap").wrap;
            // A wrap without an OCaml type is transparent: the inner reader is the whole reader.
            if (!wrap) return make_reader(p, type_annot, *w.elt);
            // The inner value is read first and then converted with the wrap function, the reverse
            // of what the writer does with unwrap.
            return seq(line("fun p lb ->"),
                       block(seq(line("let x = ("), block(make_reader(p, type_annot, *w.elt)),
                                 line(") p lb in"), line(FMT_COMPILE("( {} ) x"), wrap->wrap))));
          },
          [&](const auto&) {
            // The remaining kinds of node are read by name. A simple one needs just the name of
            // its reader; another becomes an application whose arguments are given by name or by a
            // full reader made here.
            if (is_simple(x)) return seq(line(get_reader_name(x)));
            return make_application(
                x, "read_", [](const jmapping& a) { return get_reader_name(a, true); },
                [&](const jmapping& a) { return make_reader(p, std::nullopt, a); });
          },
      },
      x.base());
}

}  // namespace ormelgen_emit::oj_emit

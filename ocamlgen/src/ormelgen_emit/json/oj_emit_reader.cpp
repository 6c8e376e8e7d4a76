// JSON readers: an OCaml expression `fun p lb -> ...` that reads one value from Yojson's lexer,
// written as text for every kind of node; records and tuples have their own files.
#include <fmt/compile.h>
#include <fmt/format.h>

#include "ormel/quote.h"
#include "ormelgen_emit/common/overloaded.h"
#include "ormelgen_emit/json/oj_emit.h"

namespace ormelgen_emit::oj_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace json = ormel::json;
namespace {

// The adapter's function that reads, if any.
const std::string* adapter_of(const json::json_adapter& a) {
  return a.ocaml_adapter ? &a.ocaml_adapter->first : nullptr;
}

// Readers read in several matches of one reader at the same indentation (a sum's arguments, in
// the order of its variants; an option's element): each made in the first match that reads it,
// then written again from its lines there.
class made_once {
 public:
  template <class Make>
  void write(code_text& out, const Make& make) {
    if (next_ < made_.size()) {
      const auto& m = made_[next_++];
      return out.repeat(m.first, m.last, out.indent - m.indent);
    }
    const auto first = out.line_count();
    make();
    made_.push_back({first, out.line_count(), out.indent});
    next_ = made_.size();
  }
  // The next match reads the arguments again, from the first.
  void again() { next_ = 0; }

 private:
  // The lines of a reader made, and the indentation they were written at.
  struct made {
    std::size_t first, last;
    int indent;
  };
  std::vector<made> made_;
  std::size_t next_ = 0;
};

// `>` closes the angle-bracket form of a variant.
constexpr auto read_gt = R"(
  Yojson.Safe.read_space p lb;
  Yojson.Safe.read_gt p lb;
)"_code;

// The cases of one of a sum's three matches; the catch-all of an open enum (its x is the tag
// read) comes last. std: the string and array forms, else the angle-bracket form, where the
// closing ">" follows the value.
void write_cases(code_text& out, const json_settings& p,
                 const std::optional<std::string>& type_annot, const std::string& tick,
                 bool open_enum, bool std, const std::vector<const mp::variant_mapping<reprs>*>& vs,
                 made_once& args) {
  const auto close = [&] {
    if (!std) out.emit(read_gt);
  };
  std::optional<std::string> catch_all;  // its value
  for (const auto* v : vs) {
    const auto& cons = repr_of<repr::Variant>(v->ocaml_repr, "a variant").variant.cons;
    const auto& tag = repr_of<json::repr::Variant>(v->target_repr, "a variant").variant.json_cons;
    if (!v->arg) {
      out.emit(R"(
        | $tag$ ->
          $close$
          $value$
      )"_code,
               {{"tag", ormel::quote(tag)},
                {"close", close},
                {"value", ox_emit::opt_annot(type_annot, tick + cons)}});
      continue;
    }
    const auto value = ox_emit::opt_annot(type_annot, tick + cons + " x");
    if (open_enum) {
      if (catch_all) throw std::logic_error("Oj_emit: two catch-all cases");
      catch_all = value;
      continue;
    }
    static constexpr auto case_with_arg = R"(
      | $tag$ ->
        $open$
        let x = (
            $arg$
          ) p lb
        in
        Yojson.Safe.read_space p lb;
        $closing$
        $value$
    )"_code;
    out.emit(
        case_with_arg,
        {{"tag", ormel::quote(tag)},
         {"open",
          [&] {
            if (std)
              return out.emit(R"(
                     Yojson.Safe.read_space p lb;
                     Yojson.Safe.read_comma p lb;
                     Yojson.Safe.read_space p lb;
                   )"_code);
            out.emit("Ormelgen_runtime.Oj_run.read_until_field_value p lb;"_code);
          }},
         {"arg", [&] { args.write(out, [&] { write_reader(out, p, std::nullopt, *v->arg); }); }},
         {"closing", std ? "Yojson.Safe.read_rbr p lb;" : "Yojson.Safe.read_gt p lb;"},
         {"value", value}});
  }
  if (!catch_all)
    return out.emit(R"(
    | x ->
      Ormelgen_runtime.Oj_run.invalid_variant_tag p x
  )"_code);
  out.emit(R"(
    | x ->
      $close$
      $value$
  )"_code,
           {{"close", close}, {"value", *catch_all}});
}

// Three matches over the tag, one per form of a variant: <"A"> or <"A":v>, "A", ["A",v].
bool write_sum_reader(code_text& out, const json_settings& p,
                      const std::optional<std::string>& type_annot, const mp::Sum<reprs>& s) {
  const auto tick = ocaml::tick(repr_of<repr::Sum>(s.ocaml_repr, "a sum").kind);
  const auto& sum = repr_of<json::repr::Sum>(s.target_repr, "a sum").sum;
  const bool open_enum = sum.json_open_enum;
  std::vector<const mp::variant_mapping<reprs>*> all, strings, arrays;
  for (const auto& v : s.variants) {
    all.push_back(&v);
    (!v.arg || open_enum ? strings : arrays).push_back(&v);
  }
  return with_adapter(out, "read_with_adapter", adapter_of(sum.json_sum_adapter), [&] {
    made_once args;
    const auto cases = [&](const std::vector<const mp::variant_mapping<reprs>*>* vs, bool std) {
      return [&, vs, std] {
        write_cases(out, p, type_annot, tick, open_enum, std, *vs, args);
        args.again();
      };
    };
    static constexpr auto sum_reader = R"(
      fun p lb ->
        Yojson.Safe.read_space p lb;
        match Yojson.Safe.start_any_variant p lb with
          | `Edgy_bracket -> (
              match Yojson.Safe.read_ident p lb with
                $edgy$
            )
          | `Double_quote -> (
              match Yojson.Safe.finish_string p lb with
                $strings$
            )
          | `Square_bracket -> (
              match Ormelgen_runtime.Oj_run.read_string p lb with
                $arrays$
            )
    )"_code;
    out.emit(sum_reader, {{"edgy", cases(&all, false)},
                          {"strings", cases(&strings, true)},
                          {"arrays", cases(&arrays, true)}});
    return true;
  });
}

// An option is read as the sum [ None | Some of 'a ] with classic constructors, in its three
// forms, the element's reader (made once, in its first place) written where the value is read.
void write_option_reader(code_text& out, const json_settings& p, const mp::Option<reprs>& o) {
  made_once elt;
  const auto value = [&] {
    elt.write(out, [&] { write_reader(out, p, std::nullopt, *o.elt); });
    elt.again();
  };
  static constexpr auto option_reader = R"(
    fun p lb ->
      Yojson.Safe.read_space p lb;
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
                    $value$
                  ) p lb
                in
                Yojson.Safe.read_space p lb;
                Yojson.Safe.read_gt p lb;
                (Some x : _ option)
              | x ->
                Ormelgen_runtime.Oj_run.invalid_variant_tag p x
          )
        | `Double_quote -> (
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
                    $value$
                  ) p lb
                in
                Yojson.Safe.read_space p lb;
                Yojson.Safe.read_rbr p lb;
                (Some x : _ option)
              | x ->
                Ormelgen_runtime.Oj_run.invalid_variant_tag p x
          )
  )"_code;
  out.emit(option_reader, {{"value", value}});
}

}  // namespace

bool write_reader(code_text& out, const json_settings& p,
                  const std::optional<std::string>& type_annot, const jmapping& x) {
  const auto reader = [&](const jmapping& a) { write_reader(out, p, std::nullopt, a); };
  return std::visit(
      overloaded{
          [&](const mp::Sum<reprs>& s) { return write_sum_reader(out, p, type_annot, s); },
          [&](const mp::Record<reprs>& r) {
            const auto kind = repr_of<repr::Record>(r.ocaml_repr, "a record").kind;
            const auto& record = repr_of<json::repr::Record>(r.target_repr, "a record").record;
            if (kind == ocaml::ocaml_record::Object)
              error::error(r.loc, "Sorry, OCaml objects are not supported");
            return with_adapter(
                out, "read_with_adapter", adapter_of(record.json_record_adapter), [&] {
                  out.emit(R"(
                    fun p lb ->
                      $body$
                  )"_code,
                           {{"body", [&] {
                               write_record_reader(out, p, type_annot, r.loc, r.fields, record);
                             }}});
                  return true;
                });
          },
          [&](const mp::Tuple<reprs>& t) {
            repr_of<json::repr::Tuple>(t.target_repr, "a tuple");
            out.emit(R"(
              fun p lb ->
                $body$
            )"_code,
                     {{"body", [&] { write_tuple_reader(out, p, t.cells); }}});
            return true;
          },
          [&](const mp::List<reprs>& l) {
            write_list_code(out, p, l, "read_", reader);
            return false;
          },
          [&](const mp::Option<reprs>& o) {
            repr_of<json::repr::Option>(o.target_repr, "an option");
            write_option_reader(out, p, o);
            return true;
          },
          [&](const mp::Nullable<reprs>& n) {
            repr_of<json::repr::Nullable>(n.target_repr, "a nullable");
            out.emit(R"(
              fun p lb ->
                Yojson.Safe.read_space p lb;
                (if Yojson.Safe.read_null_if_possible p lb then None
                else Some ((
                  $elt$
                ) p lb) : _ option)
            )"_code,
                     {{"elt", [&] { reader(*n.elt); }}});
            return false;
          },
          [&](const mp::Wrap<reprs>& w) {
            const auto& wrap = repr_of<repr::Wrap>(w.ocaml_repr, "a wrap").wrap;
            if (!wrap) return write_reader(out, p, type_annot, *w.elt);
            out.emit(
                R"(
              fun p lb ->
                let x = (
                  $elt$
                ) p lb in
                ( $wrap$ ) x
            )"_code,
                {{"elt", [&] { write_reader(out, p, type_annot, *w.elt); }}, {"wrap", wrap->wrap}});
            return false;
          },
          [&](const auto&) {
            write_named(
                out, x, "read_",
                [](const jmapping& a, bool paren) { return get_reader_name(a, paren); }, reader);
            return false;
          },
      },
      x.base());
}

}  // namespace ormelgen_emit::oj_emit

// JSON readers: an OCaml expression `fun p lb -> ...` that reads one value from Yojson's lexer,
// written as text for every kind of node; records and tuples have their own files.
#include <fmt/compile.h>
#include <fmt/format.h>

#include "ormel/quote.h"
#include "ormelgen_emit/json/oj_emit.h"
#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::oj_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace json = ormel::json;
namespace {

// The adapter's function that reads, if any.
const std::string* adapter_of(const json::json_adapter& a) {
  return a.ocaml_adapter ? &a.ocaml_adapter->first : nullptr;
}

// `head`, the reader one step deeper, then `tail`.
void around(code_text& out, int depth, std::string_view head, const json_settings& p,
            const std::optional<std::string>& type_annot, const jmapping& x,
            std::string_view tail) {
  out.line(depth, head);
  write_reader(out, depth + 2, p, type_annot, x);
  out.line(depth, tail);
}

// Readers read in several matches of one reader at the same depth (a sum's arguments, in the
// order of its variants; an option's element): each made in the first match that reads it, then
// written again from its lines there.
class made_once {
 public:
  template <class Make>
  void write(code_text& out, const Make& make) {
    if (next_ < made_.size()) {
      const auto [first, last] = made_[next_++];
      return out.repeat(first, last, 0);
    }
    const auto first = out.line_count();
    make();
    made_.emplace_back(first, out.line_count());
    next_ = made_.size();
  }
  // The next match reads the arguments again, from the first.
  void again() { next_ = 0; }

 private:
  std::vector<std::pair<std::size_t, std::size_t>> made_;
  std::size_t next_ = 0;
};

// The cases of one of a sum's three matches at the depth, each body two columns deeper; the
// catch-all of an open enum (its x is the tag read) comes last. std: the string and array
// forms, else the angle-bracket form, where the closing ">" follows the value.
void write_cases(code_text& out, int depth, const json_settings& p,
                 const std::optional<std::string>& type_annot, const std::string& tick,
                 bool open_enum, bool std, const std::vector<const mp::variant_mapping<reprs>*>& vs,
                 made_once& args) {
  const int body = depth + 2;
  const auto close = [&] {
    if (std) return;
    out.line(body, "Yojson.Safe.read_space p lb;");
    out.line(body, "Yojson.Safe.read_gt p lb;");
  };
  std::optional<std::string> catch_all;  // its value
  for (const auto* v : vs) {
    const auto& cons = repr_of<repr::Variant>(v->ocaml_repr, "a variant").variant.cons;
    const auto& tag = repr_of<json::repr::Variant>(v->target_repr, "a variant").variant.json_cons;
    if (!v->arg) {
      out.line(depth, FMT_COMPILE("| {} ->"), ormel::quote(tag));
      close();
      out.line(body, ox_emit::opt_annot(type_annot, tick + cons));
      continue;
    }
    const auto value = ox_emit::opt_annot(type_annot, tick + cons + " x");
    if (open_enum) {
      if (catch_all) throw std::logic_error("Oj_emit: two catch-all cases");
      catch_all = value;
      continue;
    }
    out.line(depth, FMT_COMPILE("| {} ->"), ormel::quote(tag));
    if (std) {
      out.line(body, "Yojson.Safe.read_space p lb;");
      out.line(body, "Yojson.Safe.read_comma p lb;");
      out.line(body, "Yojson.Safe.read_space p lb;");
    } else {
      out.line(body, "Ormelgen_runtime.Oj_run.read_until_field_value p lb;");
    }
    out.line(body, "let x = (");
    args.write(out, [&] { write_reader(out, body + 4, p, std::nullopt, *v->arg); });
    out.line(body + 2, ") p lb");
    out.line(body, "in");
    out.line(body, "Yojson.Safe.read_space p lb;");
    out.line(body, std ? "Yojson.Safe.read_rbr p lb;" : "Yojson.Safe.read_gt p lb;");
    out.line(body, value);
  }
  out.line(depth, "| x ->");
  if (catch_all) {
    close();
    out.line(body, *catch_all);
  } else {
    out.line(body, "Ormelgen_runtime.Oj_run.invalid_variant_tag p x");
  }
}

// Three matches over the tag, one per form of a variant: <"A"> or <"A":v>, "A", ["A",v].
bool write_sum_reader(code_text& out, int depth, const json_settings& p,
                      const std::optional<std::string>& type_annot, const mp::Sum<reprs>& s) {
  const auto tick = ocaml::tick(repr_of<repr::Sum>(s.ocaml_repr, "a sum").kind);
  const auto& sum = repr_of<json::repr::Sum>(s.target_repr, "a sum").sum;
  const bool open_enum = sum.json_open_enum;
  std::vector<const mp::variant_mapping<reprs>*> all, strings, arrays;
  for (const auto& v : s.variants) {
    all.push_back(&v);
    (!v.arg || open_enum ? strings : arrays).push_back(&v);
  }
  return with_adapter(
      out, depth, "read_with_adapter", adapter_of(sum.json_sum_adapter), [&](int at) {
        const int body = at + 2;
        made_once args;
        const auto match = [&](std::string_view form, std::string_view head,
                               const std::vector<const mp::variant_mapping<reprs>*>& vs, bool std) {
          out.line(body + 2, FMT_COMPILE("| `{} -> ("), form);
          out.line(body + 6, FMT_COMPILE("match {} p lb with"), head);
          write_cases(out, body + 8, p, type_annot, tick, open_enum, std, vs, args);
          out.line(body + 4, ")");
          args.again();
        };
        out.line(at, "fun p lb ->");
        out.line(body, "Yojson.Safe.read_space p lb;");
        out.line(body, "match Yojson.Safe.start_any_variant p lb with");
        match("Edgy_bracket", "Yojson.Safe.read_ident", all, false);
        match("Double_quote", "Yojson.Safe.finish_string", strings, true);
        match("Square_bracket", "Ormelgen_runtime.Oj_run.read_string", arrays, true);
        return true;
      });
}

// An option is read as the sum [ None | Some of 'a ] with classic constructors, in its three
// forms, the element's reader (made once, in its first place) written where the value is read.
void write_option_reader(code_text& out, int depth, const json_settings& p,
                         const mp::Option<reprs>& o) {
  const int body = depth + 2;
  made_once elt;
  // The argument, the closing token, the value, and the other tags.
  const auto some = [&](std::string_view closing) {
    elt.write(out, [&] { write_reader(out, body + 14, p, std::nullopt, *o.elt); });
    elt.again();
    out.line(body + 12, ") p lb");
    out.line(body + 10, "in");
    out.line(body + 10, "Yojson.Safe.read_space p lb;");
    out.line(body + 10, closing);
    out.lines(body, R"(          (Some x : _ option)
        | x ->
          Ormelgen_runtime.Oj_run.invalid_variant_tag p x
    )
)");
  };
  out.line(depth, "fun p lb ->");
  out.lines(body, R"(Yojson.Safe.read_space p lb;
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
)");
  some("Yojson.Safe.read_gt p lb;");
  out.lines(body, R"(  | `Double_quote -> (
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
)");
  some("Yojson.Safe.read_rbr p lb;");
}

void write_list_reader(code_text& out, int depth, const json_settings& p,
                       const mp::List<reprs>& l) {
  const bool array = repr_of<repr::List>(l.ocaml_repr, "a list").kind == ocaml::ocaml_list::Array;
  if (repr_of<json::repr::List>(l.target_repr, "a list").repr == json::json_list::Array)
    return around(
        out, depth,
        array ? "Ormelgen_runtime.Oj_run.read_array (" : "Ormelgen_runtime.Oj_run.read_list (", p,
        std::nullopt, *l.elt, ")");
  const auto [key, value] = ox_emit::get_assoc_type(p.deref, l.loc, l.elt);
  out.line(depth, array ? "Ormelgen_runtime.Oj_run.read_assoc_array ("
                        : "Ormelgen_runtime.Oj_run.read_assoc_list (");
  write_reader(out, depth + 2, p, std::nullopt, *key);
  around(out, depth, ") (", p, std::nullopt, *value, ")");
}

}  // namespace

bool write_reader(code_text& out, int depth, const json_settings& p,
                  const std::optional<std::string>& type_annot, const jmapping& x) {
  return std::visit(
      overloaded{
          [&](const mp::Sum<reprs>& s) { return write_sum_reader(out, depth, p, type_annot, s); },
          [&](const mp::Record<reprs>& r) {
            const auto kind = repr_of<repr::Record>(r.ocaml_repr, "a record").kind;
            const auto& record = repr_of<json::repr::Record>(r.target_repr, "a record").record;
            if (kind == ocaml::ocaml_record::Object)
              error::error(r.loc, "Sorry, OCaml objects are not supported");
            return with_adapter(out, depth, "read_with_adapter",
                                adapter_of(record.json_record_adapter), [&](int at) {
                                  out.line(at, "fun p lb ->");
                                  write_record_reader(out, at + 2, p, type_annot, r.loc, r.fields,
                                                      record);
                                  return true;
                                });
          },
          [&](const mp::Tuple<reprs>& t) {
            repr_of<json::repr::Tuple>(t.target_repr, "a tuple");
            out.line(depth, "fun p lb ->");
            write_tuple_reader(out, depth + 2, p, t.cells);
            return true;
          },
          [&](const mp::List<reprs>& l) {
            write_list_reader(out, depth, p, l);
            return false;
          },
          [&](const mp::Option<reprs>& o) {
            repr_of<json::repr::Option>(o.target_repr, "an option");
            write_option_reader(out, depth, p, o);
            return true;
          },
          [&](const mp::Nullable<reprs>& n) {
            repr_of<json::repr::Nullable>(n.target_repr, "a nullable");
            out.line(depth, "fun p lb ->");
            out.line(depth + 2, "Yojson.Safe.read_space p lb;");
            out.line(depth + 2, "(if Yojson.Safe.read_null_if_possible p lb then None");
            around(out, depth + 2, "else Some ((", p, std::nullopt, *n.elt, ") p lb) : _ option)");
            return false;
          },
          [&](const mp::Wrap<reprs>& w) {
            const auto& wrap = repr_of<repr::Wrap>(w.ocaml_repr, "a wrap").wrap;
            if (!wrap) return write_reader(out, depth, p, type_annot, *w.elt);
            out.line(depth, "fun p lb ->");
            around(out, depth + 2, "let x = (", p, type_annot, *w.elt, ") p lb in");
            out.line(depth + 2, FMT_COMPILE("( {} ) x"), wrap->wrap);
            return false;
          },
          [&](const auto&) {
            if (is_simple(x)) {
              out.line(depth, get_reader_name(x));
            } else {
              write_application(
                  out, depth, x, "read_",
                  [](const jmapping& a) { return get_reader_name(a, true); },
                  [&](const jmapping& a, int at) { write_reader(out, at, p, std::nullopt, a); });
            }
            return false;
          },
      },
      x.base());
}

}  // namespace ormelgen_emit::oj_emit

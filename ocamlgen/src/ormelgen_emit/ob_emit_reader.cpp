// Biniou reader dispatch: the node-tag test and the readers of sums, tuples, lists and arrays,
// options, nullable and wrapped values and leaves; records are read in ob_emit_record_reader.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <stdexcept>

#include "ormelgen_emit/ob_emit.h"
#include "ormelgen_emit/overloaded.h"

namespace ormelgen_emit::ob_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace brepr = biniou::repr;
using indent::block;
using indent::inline_;
using indent::line;
using indent::seq;

namespace {

// Node tags of the Biniou format that generated readers test themselves.
constexpr int array_tag = 19;
constexpr int tuple_tag = 20;
constexpr int record_tag = 21;
// Options and nullable values are read under this tag, sums under the next one.
constexpr int num_variant_tag = 22;
constexpr int variant_tag = 23;
constexpr int table_tag = 25;

// The body under the test of its tag: read here (tagged) or given by the caller (untagged).
nodes wrap_body(int tag, bool tagged, nodes body) {
  // The tagged reader takes the tag off the buffer itself, so a mismatch can be reported at the
  // buffer's position. The body after the test sees `ib` just past the tag.
  if (tagged)
    return seq(
        indent::annot("fun", line("fun ib ->")),
        block(seq(
            line(FMT_COMPILE(
                     "if Bi_io.read_tag ib <> {} then Ormelgen_runtime.Ob_run.read_error_at ib;"),
                 tag),
            inline_(std::move(body)))));
  // The tag is tested before `fun ib ->` is reached, so a caller can apply the reader to a tag
  // once and use the resulting function for many values. No buffer is bound at that point, hence
  // read_error without a position.
  return seq(
      indent::annot("fun", line("fun tag ->")),
      block(seq(
          line(FMT_COMPILE("if tag <> {} then Ormelgen_runtime.Ob_run.read_error () else"), tag),
          block(seq(line("fun ib ->"), block(std::move(body)))))));
}

// For values nested in variants, tuples and options, which carry their own tag. The outer type
// annotation does not apply to them, so none is passed.
nodes tagged_reader(const context& c, const ocaml_version& version, const bmapping& m) {
  return make_reader(c, true, version, std::nullopt, m);
}

nodes make_variant_reader(const context& c, const ocaml_version& version,
                          const std::optional<std::string>& type_annot, const std::string& prefix,
                          const mp::variant_mapping<reprs>& v) {
  // The hash is taken from the schema's name while the constructor printed below is the OCaml one,
  // so renaming a variant for OCaml leaves the stored data readable. The match relies on the
  // hashes within a sum being distinct.
  const auto hash = biniou::hash_name(v.cons);
  const auto cons = prefix + mapping::get<repr::Variant>(v.ocaml_repr).variant.cons;
  // Both the hash and the presence of an argument must match; a known name with an unexpected or
  // absent argument falls to the final case of sum_body.
  if (!v.arg)
    return seq(line(FMT_COMPILE("| {}, false -> {}"), hash, ox_emit::opt_annot(type_annot, cons)));
  // Prints `| hash, true -> (Cons ((reader) ib) : t)` when there is an annotation: the inner
  // reader is applied to the buffer first, and the annotation stands between the last two
  // parentheses to cover the whole value.
  return seq(
      line(FMT_COMPILE("| {}, true -> ({} ("), hash, cons),
      block(seq(block(seq(line("("), block(tagged_reader(c, version, *v.arg)), line(") ib"))),
                line(")" + ox_emit::insert_annot(type_annot) + ")"))));
}

nodes sum_body(const context& c, const ocaml_version& version,
               const std::optional<std::string>& type_annot, const mp::Sum<reprs>& s) {
  const auto prefix = ocaml::tick(mapping::get<repr::Sum>(s.ocaml_repr).kind);
  nodes cases;
  for (const auto& v : s.variants)
    cases.push_back(inline_(make_variant_reader(c, version, type_annot, prefix, v)));
  // Has to stay last, since OCaml takes the first case that matches. It catches unknown hashes as
  // well as known ones whose has_arg is wrong.
  cases.push_back(line("| _ -> Ormelgen_runtime.Ob_run.unsupported_variant h has_arg"));
  // The callback binds `ib` again along with the hash and the argument flag, so the cases read
  // from the buffer that read_hashtag passes them.
  return seq(line("Bi_io.read_hashtag ib (fun ib h has_arg ->"),
          block(seq(line("match h, has_arg with"), block(std::move(cases)))), line(")"));
}

// A stored tuple may lack its trailing cells that have defaults, and may hold cells beyond
// the known ones, which are skipped.
nodes make_tuple_reader(const context& c, const ocaml_version& version,
                        const std::vector<mp::cell_mapping<reprs>>& cells) {
  const int n = static_cast<int>(cells.size());
  std::vector<std::optional<std::string>> defaults;
  int min_length = 0;
  std::vector<std::string> required;
  for (int i = 0; i < n; ++i) {
    const auto* cell = mapping::get_if<repr::Cell>(&cells[static_cast<std::size_t>(i)].ocaml_repr);
    if (!cell) throw std::logic_error("Ob_emit.make_tuple_reader: not a cell");
    defaults.push_back(cell->field.default_);
    if (!cell->field.default_) {
      // Ends up one past the last cell without a default. With four cells where 1 and 3 have
      // defaults, `required` is 0 and 2 and min_length is 3: cell 1 must be stored in spite of its
      // default, because cell 2 after it cannot be reached otherwise.
      min_length = i + 1;
      required.push_back(std::to_string(i));
    }
  }
  // The stored count comes before the cells, so it is read first; the length test, the guards of
  // the trailing cells and the skipping loop all use it.
  auto body = seq(
      line("let len = Bi_vint.read_uvint ib in"),
      line(FMT_COMPILE("if len < {} then Ormelgen_runtime.Ob_run.missing_tuple_fields len [ {} ];"),
           min_length, fmt::join(required, "; ")));
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    auto reader = tagged_reader(c, version, *cells[static_cast<std::size_t>(i)].value);
    // One `let` per cell fixes the order of the reads. Readers placed straight in the tuple
    // expression would run in an order that OCaml leaves unspecified, while the cells lie in the
    // buffer one after another.
    body.push_back(line(FMT_COMPILE("let x{} ="), i));
    if (i < min_length) {
      body.push_back(block(seq(line("("), block(std::move(reader)), line(") ib"))));
    } else {
      // From min_length on every cell has a default, so the dereference below holds. In the
      // example above cell 3 is read if len >= 4 and takes its default otherwise.
      body.push_back(block(seq(line(FMT_COMPILE("if len >= {} then ("), i + 1),
                               block(std::move(reader)), line(") ib"), line("else"),
                               block(seq(line(*defaults[static_cast<std::size_t>(i)]))))));
    }
    body.push_back(line("in"));
    names.push_back(fmt::format(FMT_COMPILE("x{}"), i));
  }
  // Runs from n to len - 1, hence not at all when len is n or less. It must precede the result so
  // that the buffer stands at the next value when the tuple is returned: with n = 2 and len = 4 it
  // skips cells 2 and 3.
  body.push_back(
      line(FMT_COMPILE("for i = {} to len - 1 do Ormelgen_runtime.Ob_run.skip ib done;"), n));
  body.push_back(line(FMT_COMPILE("({})"), fmt::join(names, ", ")));
  return body;
}

// One byte after the tag decides: 0 gives None, 0x80 gives Some with a tagged value following, and
// anything else is an error. Nullable values use the same body, so both kinds are stored alike.
nodes option_body(const context& c, const ocaml_version& version, const bmapping& elt) {
  return seq(line("match Char.code (Bi_inbuf.read_char ib) with"),
          block(seq(line("| 0 -> None"), line("| 0x80 ->"),
                 block(seq(line("Some ("),
                        block(seq(line("("), block(tagged_reader(c, version, elt)), line(")"),
                               block(seq(line("ib"))))),
                        line(")"))),
                 line("| _ -> Ormelgen_runtime.Ob_run.read_error_at ib"))));
}

// One body per accepted tag: a list stored as a table is also read from an array.
nodes wrap_bodies(bool tagged, std::vector<std::pair<int, nodes>> bodies) {
  nodes cases;
  for (auto& [tag, body] : bodies) {
    cases.push_back(line(FMT_COMPILE("| {} -> "), tag));
    // In the tagged form `ib` is already bound by the outer function, so the body stands alone. In
    // the untagged form only the tag is known yet, so each case returns a function of `ib`.
    cases.push_back(tagged ? block(std::move(body))
                           : block(seq(line("(fun ib ->"), block(std::move(body)), line(")"))));
  }
  if (tagged) {
    cases.push_back(line("| _ -> Ormelgen_runtime.Ob_run.read_error_at ib"));
    return seq(line("fun ib ->"),
               block(seq(line("match Bi_io.read_tag ib with"), block(std::move(cases)))));
  }
  // With `function` below, the result takes the tag and then the buffer, the same shape as the
  // untagged form of wrap_body, so callers need not know which of the two made a reader.
  cases.push_back(line("| _ -> Ormelgen_runtime.Ob_run.read_error ()"));
  return seq(line("function"), block(std::move(cases)));
}

nodes list_reader(const context& c, bool tagged, const ocaml_version& version,
                  const mp::List<reprs>& l) {
  const auto kind = mapping::get<repr::List>(l.ocaml_repr).kind;
  const bool array = kind == ocaml::ocaml_list::Array;
  // Only a list stored as a table needs its tags tested in the generated code; for the others the
  // whole reader is a runtime function applied to the element reader.
  if (mapping::get<brepr::List>(l.target_repr).kind == biniou::biniou_list::Table) {
    // Ends in `) ib` because wrap_bodies expects an expression that has already been given the
    // buffer, unlike the plain list reader at the end.
    auto array_body = seq(
        line(array ? "Ormelgen_runtime.Ob_run.read_array_value ("
                   : "Ormelgen_runtime.Ob_run.read_list_value ("),
        block(make_reader(c, false, version, std::nullopt, *l.elt)), line(") ib"));
    return wrap_bodies(tagged, {{table_tag, make_table_reader(c, version, l.loc, kind, l.elt)},
                                {array_tag, std::move(array_body)}});
  }
  // The tagged names read the list's tag from the buffer, the `get_` names are given it. The
  // element reader below is untagged in both cases, as it takes the tag of the elements as an
  // argument.
  const char* function = array ? (tagged ? "read_array" : "get_array_reader")
                               : (tagged ? "read_list" : "get_list_reader");
  return seq(line(FMT_COMPILE("Ormelgen_runtime.Ob_run.{} ("), function),
             block(make_reader(c, false, version, std::nullopt, *l.elt)), line(")"));
}

nodes wrap_reader(const context& c, bool tagged, const ocaml_version& version,
                  const mp::Wrap<reprs>& w) {
  // A wrap has no stored form of its own, so the inner reader is built in the same tagged or
  // untagged form and consumes just what the unwrapped type would.
  auto inner = make_reader(c, tagged, version, std::nullopt, *w.elt);
  const auto& wrap = mapping::get<repr::Wrap>(w.ocaml_repr).wrap;
  // Without a conversion the wrap leaves no trace in the generated code.
  if (!wrap) return inner;
  // Prints `fun ib -> ( f ) ((inner) ib)`, or the same with `tag ib` for the untagged form: the
  // value is read in full and then converted.
  return seq(line(tagged ? "fun ib ->" : "fun tag ib ->"),
             block(seq(line(FMT_COMPILE("( {} ) (("), wrap->wrap), block(std::move(inner)),
                       line(tagged ? ") ib)" : ") tag ib)"))));
}

using tagged_body = std::optional<std::pair<int, nodes>>;

// The node's tag and the body read under its test, for the nodes read that way.
tagged_body tag_and_body(const context& c, const ocaml_version& version,
                         const std::optional<std::string>& type_annot, const bmapping& m) {
  // Nothing is returned for lists, wraps, names and scalars, whose readers make_reader builds in
  // other ways. The type annotation is passed on only for sums and records.
  return std::visit(
      overloaded{
          [&](const mp::Sum<reprs>& s) -> tagged_body {
            return std::pair(variant_tag, sum_body(c, version, type_annot, s));
          },
          [&](const mp::Record<reprs>& r) -> tagged_body {
            // Checked before any field is processed, so an object record fails at its own location
            // rather than at a field.
            if (mapping::get<repr::Record>(r.ocaml_repr).kind == ocaml::ocaml_record::Object)
              error::error(r.loc, "Sorry, OCaml objects are not supported");
            return std::pair(record_tag, make_record_reader(c, version, type_annot, r.fields));
          },
          [&](const mp::Tuple<reprs>& t) -> tagged_body {
            return std::pair(tuple_tag, make_tuple_reader(c, version, t.cells));
          },
          [&](const mp::Option<reprs>& o) -> tagged_body {
            return std::pair(num_variant_tag, option_body(c, version, *o.elt));
          },
          [&](const mp::Nullable<reprs>& o) -> tagged_body {
            return std::pair(num_variant_tag, option_body(c, version, *o.elt));
          },
          [](const auto&) -> tagged_body { return std::nullopt; },
      },
      m.base());
}

}  // namespace

// The pair holds the untagged reader first and the tagged one second; callers depend on that
// order.
std::pair<nodes, nodes> make_readers(const context& c, const ocaml_version& version,
                                     const std::optional<std::string>& type_annot,
                                     const bmapping& m) {
  auto found = tag_and_body(c, version, type_annot, m);
  // These kinds have no common body: the two forms differ in the functions they call, so each is
  // generated separately.
  if (!found)
    return {make_reader(c, false, version, type_annot, m),
            make_reader(c, true, version, type_annot, m)};
  // Both readers print the one body.
  const auto body = indent::shared(inline_(std::move(found->second)));
  // Only the tag test around the body differs, so nested readers are generated once and the two
  // results cannot drift apart.
  return {wrap_body(found->first, false, seq(body)), wrap_body(found->first, true, seq(body))};
}

nodes make_reader(const context& c, bool tagged, const ocaml_version& version,
                  const std::optional<std::string>& type_annot, const bmapping& m) {
  // Tried first, so the visit below never meets a sum, record, tuple, option or nullable value;
  // its last case is left with names, type variables and scalars, which are read by a named
  // function.
  if (auto found = tag_and_body(c, version, type_annot, m))
    return wrap_body(found->first, tagged, std::move(found->second));
  return std::visit(
      overloaded{
          [&](const mp::List<reprs>& l) { return list_reader(c, tagged, version, l); },
          [&](const mp::Wrap<reprs>& w) { return wrap_reader(c, tagged, version, w); },
          [&](const mp::Abstract<reprs>&) -> nodes {
            // There is no reader to print for an abstract type, so getting here is an error in the
            // calling code, not in the schema.
            throw std::logic_error("Ob_emit.make_reader: abstract");
          },
          [&](const auto&) { return seq(line(get_reader_name(tagged, m))); },
      },
      m.base());
}

}  // namespace ormelgen_emit::ob_emit

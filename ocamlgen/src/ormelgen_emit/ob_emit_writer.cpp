// Biniou writers: one expression per mapping node that writes a value, tagged or untagged, to
// an output buffer; hashes of variant and field names are computed here, at generation time.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "ormel/failure.h"
#include "ormel/quote.h"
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

// The result is a bare function expression. Code that runs it at once must wrap it in parentheses
// and follow it with ob and the value, as the record, tuple and table writers do.
nodes function_form(nodes body) {
  return seq(indent::annot("fun", line("fun ob x ->")), block(std::move(body)));
}

// Only a tagged body writes its own tag. An untagged one relies on its surroundings having written
// it once for many values: a table writes one tag per column and then the bare cells.
nodes with_tag_line(bool tagged, const char* tag, nodes body) {
  if (tagged) body.insert(body.begin(), line(FMT_COMPILE("Bi_io.write_tag ob Bi_io.{};"), tag));
  return body;
}

// The four bytes of a name's hashtag as char literals, written after "Bi_outbuf.add_char4 ob".
std::array<std::string, 4> hashtag_chars(const std::string& name, bool has_arg) {
  // The has_arg flag is packed into the same four bytes as the hash. With false the name stands
  // alone; with true the reader expects a value next, so a wrong flag would put it out of step
  // with the data.
  const auto tag = biniou::string_of_hashtag(biniou::hash_name(name), has_arg);
  return {ormel::quote_char(tag[0]), ormel::quote_char(tag[1]), ormel::quote_char(tag[2]),
          ormel::quote_char(tag[3])};
}

// Builds one match case. The constructor is matched under its OCaml name but hashed under v.cons,
// so the name in the generated code may differ from the one in stored data.
nodes make_variant_writer(const context& c, const std::string& prefix,
                          const mp::variant_mapping<reprs>& v) {
  const auto& cons = prefix + mapping::get<repr::Variant>(v.ocaml_repr).variant.cons;
  if (!v.arg)
    return seq(line(FMT_COMPILE("| {} -> Bi_outbuf.add_char4 ob {}"), cons,
                    fmt::join(hashtag_chars(v.cons, false), " ")));
  // An inline record cannot leave its constructor, so no function can write or read it.
  if (std::holds_alternative<mp::Record<reprs>>(v.arg->base()))
    error::error(v.loc,
                 "Cannot write or read a variant whose argument is an inline record in Biniou "
                 "(not supported by OCaml); use a named record type instead");
  // The x of this pattern hides the sum's x, so the closing ") ob x" passes the argument and not
  // the whole variant. The argument is written tagged, since nothing but the hashtag comes before
  // it.
  return seq(line(FMT_COMPILE("| {} x ->"), cons),
             block(seq(line(FMT_COMPILE("Bi_outbuf.add_char4 ob {};"),
                            fmt::join(hashtag_chars(v.cons, true), " ")),
                       line("("),
                       block(make_writer(c, true, *v.arg)), line(") ob x"))));
}

// Written as text, each field's writer pasted in.
nodes make_record_writer(const context& c, bool tagged,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  const auto infos = get_fields(c.deref, fields);
  indent::text_code out;
  out.text.reserve(2048);  // a record of a few fields without growing step by step
  if (tagged) out.text += "Bi_io.write_tag ob Bi_io.record_tag;\n";
  // The field count is stored ahead of the fields, so it must be known before the first one is
  // written. Three required fields and no optional one give the constant 3. Two required and one
  // optional start from "ref 2", and the generated code adds one when the optional field is
  // present.
  const auto required = std::ranges::count_if(infos, [](const auto& f) { return !f.optional; });
  if (required == static_cast<std::ptrdiff_t>(infos.size())) {
    add_line(out, 0, FMT_COMPILE("Bi_vint.write_uvint ob {};"), required);
  } else {
    add_line(out, 0, FMT_COMPILE("let len = ref {} in"), required);
    for (const auto& f : infos) {
      if (!f.optional) continue;
      // Each optional field is read once into its own x_ variable, which both the count here and
      // the write further down examine.
      add_line(out, 0, FMT_COMPILE("let x_{0} = x.{0} in"), f.ocaml_fname);
      // This is OCaml's physical inequality: a boxed value that merely equals the default, such as
      // a freshly built string, can still count as different and be written. An optional field
      // must have a default, as it is read here without a test.
      add_line(out, 0, FMT_COMPILE("if x_{} != {} then incr len;"), f.ocaml_fname,
               *f.default_value);
    }
    out.text += "Bi_vint.write_uvint ob !len;\n";
  }
  // The hashtag of a field always says that a value follows.
  const auto app = [&](const field_info& f, const bmapping& type, std::string_view value,
                       int depth) {
    add_line(out, depth, FMT_COMPILE("Bi_outbuf.add_char4 ob {};"),
             fmt::join(hashtag_chars(f.field->name, true), " "));
    out.add_line("(", depth);
    // A field's value carries its own tag, so that a reader that does not know the field can still
    // skip it.
    out.paste(make_writer(c, true, type), depth + 2);
    add_line(out, depth, FMT_COMPILE(") ob {};"), value);
  };
  // The reader matches fields by hash, so it does not depend on this order; it does depend on the
  // count written above.
  for (const auto& f : infos) {
    if (!f.optional) {
      app(f, *f.field->value, "x." + f.ocaml_fname, 0);
    } else if (f.unwrapped) {
      // "Some x" hides the record x only up to the closing parenthesis, so later fields can still
      // be read as "x.name". None writes nothing, which agrees with the count only while the
      // default of such a field is None.
      add_line(out, 0, FMT_COMPILE("(match x_{} with None -> () | Some x ->"), f.ocaml_fname);
      app(f, *ocaml::unwrap_option<reprs>(c.deref(f.field->value)), "x", 2);
      out.text += ");\n";
    } else {
      // This must stay the same test as in the counting loop. If one of them changed alone, the
      // count would no longer match the fields that follow it.
      add_line(out, 0, FMT_COMPILE("if x_{} != {} then ("), f.ocaml_fname, *f.default_value);
      app(f, *f.field->value, "x_" + f.ocaml_fname, 2);
      out.text += ");\n";
    }
  }
  return std::move(out).finish();
}

nodes make_tuple_writer(const context& c, bool tagged,
                        const std::vector<mp::cell_mapping<reprs>>& cells) {
  const int n = static_cast<int>(cells.size());
  nodes each;
  for (int i = 0; i < n; ++i) {
    each.push_back(line("("));
    // Each cell has its own let that binds x to that cell alone. The parentheses end that binding,
    // so the next cell takes the whole tuple apart again.
    each.push_back(block(seq(line(FMT_COMPILE("let {} = x in ("), ox_emit::nth("x", i, n)),
                             block(make_writer(c, true, *cells[static_cast<std::size_t>(i)].value)),
                             line(") ob x"))));
    each.push_back(line(");"));
  }
  return with_tag_line(
      tagged, "tuple_tag",
      seq(line(FMT_COMPILE("Bi_vint.write_uvint ob {};"), n), inline_(std::move(each))));
}

// A list of records written column by column: the row count, then, when there are rows, the
// column count, each column's field hash and node tag, and every row's cells without tags.
nodes make_table_writer(const context& c, bool tagged, ocaml::ocaml_list kind,
                        const ob_mapping::bptr& elt) {
  // The element may be a name that stands for a record, so it is resolved before its fields are
  // looked up. The row annotation below is still made from elt itself.
  const auto resolved = c.deref(elt);
  const auto* record = std::get_if<mp::Record<reprs>>(&resolved->base());
  if (!record) error::error(mp::loc_of_mapping(*elt), "Not a record type");
  const bool array = kind == ocaml::ocaml_list::Array;
  // Optional fields are columns too, because a row cannot leave out a cell: a record of three
  // fields has column count 3 whatever its values. The header is emitted inside the "len > 0"
  // test, so an empty list is just the count 0, after which the table reader also stops.
  auto header = seq(line(FMT_COMPILE("Bi_vint.write_uvint ob {};"), record->fields.size()));
  nodes cells;
  // One loop builds both the column headers and the row's cells, which keeps them in the same
  // order. The reader relies on that, as it applies its column readers to each row by position.
  for (const auto& f : record->fields) {
    const auto& fname = mapping::get<repr::Field>(f.ocaml_repr).field.fname;
    header.push_back(
        line(FMT_COMPILE("Bi_io.write_hashtag ob ({}) true;"), biniou::hash_name(f.name)));
    // The column's tag is written once here, which is why the cell writers below are made
    // untagged. The reader takes it after the hash and uses it for every cell of the column.
    header.push_back(line(FMT_COMPILE("Bi_io.write_tag ob {};"), get_biniou_tag(*f.value)));
    cells.push_back(line("("));
    cells.push_back(block(make_writer(c, false, *f.value)));
    cells.push_back(line(")"));
    cells.push_back(block(seq(line(FMT_COMPILE("ob x.{};"), fname))));
  }
  // The row's type, so that its labels are those of the element even when a later record
  // declares the same ones.
  header.push_back(line(FMT_COMPILE("Ormelgen_runtime.Ob_run.{} (fun ob (x : {}) ->"),
                        array ? "array_iter2" : "list_iter2", type_text(c, *elt)));
  header.push_back(block(std::move(cells)));
  header.push_back(line(") ob x;"));
  return with_tag_line(tagged, "table_tag",
                       seq(line(array ? "let len = Array.length x in" : "let len = List.length x in"),
                        line("Bi_vint.write_uvint ob len;"), line("if len > 0 then ("),
                        block(std::move(header)), line(");")));
}

}  // namespace

// Composite nodes call back here for their children, passing true where the child must write its
// own tag and false where the tag is written elsewhere. A node without a case of its own becomes a
// writer's name and is not expanded, which ends the recursion.
nodes make_writer(const context& c, bool tagged, const bmapping& m) {
  return std::visit(
      overloaded{
          [&](const mp::Sum<reprs>& s) {
            const auto prefix = ocaml::tick(mapping::get<repr::Sum>(s.ocaml_repr).kind);
            nodes cases;
            for (const auto& v : s.variants)
              cases.push_back(inline_(make_variant_writer(c, prefix, v)));
            // No value has an empty sum's type; the writer still returns unit, so that the
            // statements that call it do not look as if they never return.
            if (cases.empty()) cases.push_back(line("| _ -> (assert false : unit)"));
            // The tag line stands before the match, so one tag serves all the constructors and
            // each case starts with its hashtag.
            return function_form(with_tag_line(tagged, "variant_tag",
                                               seq(line("match x with"), block(std::move(cases)))));
          },
          [&](const mp::Record<reprs>& r) {
            return function_form(make_record_writer(c, tagged, r.fields));
          },
          [&](const mp::Tuple<reprs>& t) {
            return function_form(make_tuple_writer(c, tagged, t.cells));
          },
          [&](const mp::List<reprs>& l) {
            const auto kind = mapping::get<repr::List>(l.ocaml_repr).kind;
            // The Biniou representation decides between a table and a plain sequence; the OCaml
            // kind only selects the list or array functions.
            if (mapping::get<brepr::List>(l.target_repr).kind == biniou::biniou_list::Table)
              return function_form(make_table_writer(c, tagged, kind, l.elt));
            const bool array = kind == ocaml::ocaml_list::Array;
            return seq(line(array ? "Ormelgen_runtime.Ob_run.write_untagged_array"
                                    : "Ormelgen_runtime.Ob_run.write_untagged_list"),
                         block(seq(line(get_biniou_tag(*l.elt)), line("("),
                                block(make_writer(c, false, *l.elt)), line(")"))));
          },
          [&](const mp::Option<reprs>& o) {
            return seq(line("Ormelgen_runtime.Ob_run.write_untagged_option ("),
                         block(make_writer(c, true, *o.elt)), line(")"));
          },
          [&](const mp::Nullable<reprs>& o) {
            return seq(line("Ormelgen_runtime.Ob_run.write_untagged_option ("),
                         block(make_writer(c, true, *o.elt)), line(")"));
          },
          [&](const mp::Wrap<reprs>& w) {
            // A wrap leaves no trace in the data: tagged is passed on, and the inner writer emits
            // whatever tag is due. Without conversion functions the inner expression is returned
            // unchanged.
            auto inner = make_writer(c, tagged, *w.elt);
            const auto& wrap = mapping::get<repr::Wrap>(w.ocaml_repr).wrap;
            if (!wrap) return inner;
            // OCaml's let is not recursive, so the x on its right-hand side is still the wrapped
            // value, while the inner writer sees the converted one.
            return seq(line("fun ob x -> ("),
                       block(seq(line(FMT_COMPILE("let x = ( {} ) x in ("), wrap->unwrap),
                                 block(std::move(inner)), line(") ob x)"))));
          },
          [&](const mp::Abstract<reprs>&) -> nodes {
            throw std::logic_error("Ob_emit.make_writer: abstract");
          },
          [&](const auto&) { return seq(line(get_writer_name(tagged, m))); },
      },
      m.base());
}

}  // namespace ormelgen_emit::ob_emit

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
#include "ormelgen_emit/biniou/ob_emit.h"
#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::ob_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace brepr = biniou::repr;

namespace {

// A writer in function form: its body after "fun ob x ->" and, when the value is written
// tagged, the tag.
template <class Body>
bool write_function(code_text& out, bool tagged, std::string_view write_tag, const Body& body) {
  out.emit(R"(
    fun ob x ->
      $write_tag$
      $body$
  )"_code,
           {{"write_tag", tagged ? write_tag : ""}, {"body", body}});
  return true;
}

// The OCaml literal of a byte, each made once: four are written at every field and variant.
std::string_view char_literal(char c) {
  static const auto literals = [] {
    std::array<std::string, 256> all;
    for (std::size_t b = 0; b < all.size(); ++b) all[b] = ormel::quote_char(static_cast<char>(b));
    return all;
  }();
  return literals[static_cast<unsigned char>(c)];
}

// The four bytes of a name's hashtag as char literals, written after "Bi_outbuf.add_char4 ob".
struct hashtag_chars {
  hashtag_chars(const std::string& name, bool has_arg) {
    const auto tag = biniou::string_of_hashtag(biniou::hash_name(name), has_arg);
    auto* to = text;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto literal = char_literal(tag[i]);
      if (i) *to++ = ' ';
      to = std::copy(literal.begin(), literal.end(), to);
    }
    size = static_cast<std::size_t>(to - text);
  }
  operator std::string_view() const { return {text, size}; }

  char text[4 * 8];
  std::size_t size;
};

void write_variant_writer(code_text& out, const context& c, std::string_view prefix,
                          const mp::variant_mapping<reprs>& v) {
  const auto& cons = mapping::get<repr::Variant>(v.ocaml_repr).variant.cons;
  if (!v.arg)
    return out.emit(
        "| $prefix$$cons$ -> Bi_outbuf.add_char4 ob $hashtag$"_code,
        {{"prefix", prefix}, {"cons", cons}, {"hashtag", hashtag_chars(v.cons, false)}});
  // An inline record cannot leave its constructor, so no function can write or read it.
  if (std::holds_alternative<mp::Record<reprs>>(v.arg->base()))
    error::error(v.loc,
                 "Cannot write or read a variant whose argument is an inline record in Biniou "
                 "(not supported by OCaml); use a named record type instead");
  out.emit(R"(
    | $prefix$$cons$ x ->
      Bi_outbuf.add_char4 ob $hashtag$;
      (
        $write$
      ) ob x
  )"_code,
           {{"prefix", prefix},
            {"cons", cons},
            {"hashtag", hashtag_chars(v.cons, true)},
            {"write", [&] { write_writer(out, c, true, *v.arg); }}});
}

void write_sum_writer(code_text& out, const context& c, const mp::Sum<reprs>& s) {
  const auto prefix = ocaml::tick(mapping::get<repr::Sum>(s.ocaml_repr).kind);
  // No value has an empty sum's type; the writer still returns unit, so that the statements
  // that call it do not look as if they never return.
  out.emit(R"(
    match$attr$ x with
      $variants$
      $empty$
  )"_code,
           {{"attr", ox_emit::variant_match_attr(s.variants)},
            {"variants",
             [&] {
               for (const auto& v : s.variants) write_variant_writer(out, c, prefix, v);
             }},
            {"empty", s.variants.empty() ? "| _ -> (assert false : unit)" : ""}});
}

// A field's hashtag, which always says that a value follows, and its value (`value`).
void write_field(code_text& out, const context& c, const field_info& f, const bmapping& type,
                 std::string_view value) {
  out.emit(R"(
    Bi_outbuf.add_char4 ob $hashtag$;
    (
      $write$
    ) ob $value$;
  )"_code,
           {{"hashtag", hashtag_chars(f.field->name, true)},
            {"write", [&] { write_writer(out, c, true, type); }},
            {"value", value}});
}

void write_record_writer(code_text& out, const context& c,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  const auto infos = get_fields(c.deref, fields);
  const auto count = std::ranges::count_if(infos, [](const auto& f) { return !f.optional; });
  // The optional fields that hold their default are left out of the count.
  const auto count_optional = [&] {
    for (const auto& f : infos) {
      if (!f.optional) continue;
      out.emit(R"(
        let x_$name$ = x.$name$ in
        if x_$name$ != $default$ then incr len;
      )"_code,
               {{"name", f.ocaml_fname}, {"default", *f.default_value}});
    }
  };
  if (count == static_cast<std::ptrdiff_t>(infos.size()))
    out.emit("Bi_vint.write_uvint ob $required$;"_code, {{"required", count}});
  else
    out.emit(R"(
      let len = ref $required$ in
      $count_optional$
      Bi_vint.write_uvint ob !len;
    )"_code,
             {{"required", count}, {"count_optional", count_optional}});
  for (const auto& f : infos) {
    if (!f.optional) {
      const auto value = "x." + f.ocaml_fname;
      write_field(out, c, f, *f.field->value, value);
    } else if (f.unwrapped) {
      // Some first, as the JSON writer does: OCaml does not check the first case.
      out.emit(R"(
        (match x_$name$ with Some x ->
          $field$
        | None -> ());
      )"_code,
               {{"name", f.ocaml_fname},
                {"field", [&] {
                   write_field(out, c, f, *ocaml::unwrap_option<reprs>(c.deref(f.field->value)),
                               "x");
                 }}});
    } else {
      out.emit(R"(
        if x_$name$ != $default$ then (
          $field$
        );
      )"_code,
               {{"name", f.ocaml_fname},
                {"default", *f.default_value},
                {"field", [&] { write_field(out, c, f, *f.field->value, "x_" + f.ocaml_fname); }}});
    }
  }
}

void write_tuple_writer(code_text& out, const context& c,
                        const std::vector<mp::cell_mapping<reprs>>& cells) {
  const int n = static_cast<int>(cells.size());
  const auto write_cell = [&](int i) {
    const auto& value = *cells[static_cast<std::size_t>(i)].value;
    out.emit(R"(
      (
        let $pattern$ = x in (
          $write$
        ) ob x
      );
    )"_code,
             {{"pattern", ox_emit::nth("x", i, n)},
              {"write", [&] { write_writer(out, c, true, value); }}});
  };
  const auto write_cells = [&] {
    for (int i = 0; i < n; ++i) write_cell(i);
  };
  out.emit(R"(
    Bi_vint.write_uvint ob $n$;
    $cells$
  )"_code,
           {{"n", n}, {"cells", write_cells}});
}

// A list of records written column by column: the row count, then, when there are rows, the
// column count, each column's field hash and node tag, and every row's cells without tags.
void write_table_writer(code_text& out, const context& c, ocaml::ocaml_list kind,
                        const ob_mapping::bptr& elt) {
  const auto resolved = c.deref(elt);
  const auto* record = std::get_if<mp::Record<reprs>>(&resolved->base());
  if (!record) error::error(mp::loc_of_mapping(*elt), "Not a record type");
  const bool array = kind == ocaml::ocaml_list::Array;
  // The cells' writers are made first, in field order, as their failures come before the
  // row's type is printed.
  code_text cells;
  for (const auto& f : record->fields)
    cells.emit(R"(
      (
        $write$
      )
        ob x.$name$;
    )"_code,
               {{"write", [&] { write_writer(cells, c, false, *f.value); }},
                {"name", mapping::get<repr::Field>(f.ocaml_repr).field.fname}});
  const auto headers = [&] {
    for (const auto& f : record->fields)
      out.emit(R"(
        Bi_io.write_hashtag ob ($hash$) true;
        Bi_io.write_tag ob $tag$;
      )"_code,
               {{"hash", biniou::hash_name(f.name)}, {"tag", get_biniou_tag(*f.value)}});
  };
  // The row's type, so that its labels are those of the element even when a later record
  // declares the same ones.
  out.emit(R"(
    let len = $length$ x in
    Bi_vint.write_uvint ob len;
    if len > 0 then (
      Bi_vint.write_uvint ob $columns$;
      $headers$
      Ormelgen_runtime.Ob_run.$iter$ (fun ob (x : $row$) ->
        $cells$
      ) ob x;
    );
  )"_code,
           {{"length", array ? "Array.length" : "List.length"},
            {"columns", record->fields.size()},
            {"headers", headers},
            {"iter", array ? "array_iter2" : "list_iter2"},
            {"row", type_text(c, *elt)},
            {"cells", cells}});
}

// A writer that is a function of the runtime applied to the element's writer.
void write_option_writer(code_text& out, const context& c, const bmapping& elt) {
  out.emit(R"(
    Ormelgen_runtime.Ob_run.write_untagged_option (
      $write$
    )
  )"_code,
           {{"write", [&] { write_writer(out, c, true, elt); }}});
}

}  // namespace

bool write_writer(code_text& out, const context& c, bool tagged, const bmapping& m) {
  return std::visit(
      overloaded{
          [&](const mp::Sum<reprs>& s) {
            return write_function(out, tagged, "Bi_io.write_tag ob Bi_io.variant_tag;",
                                  [&] { write_sum_writer(out, c, s); });
          },
          [&](const mp::Record<reprs>& r) {
            return write_function(out, tagged, "Bi_io.write_tag ob Bi_io.record_tag;",
                                  [&] { write_record_writer(out, c, r.fields); });
          },
          [&](const mp::Tuple<reprs>& t) {
            return write_function(out, tagged, "Bi_io.write_tag ob Bi_io.tuple_tag;",
                                  [&] { write_tuple_writer(out, c, t.cells); });
          },
          [&](const mp::List<reprs>& l) {
            const auto kind = mapping::get<repr::List>(l.ocaml_repr).kind;
            if (mapping::get<brepr::List>(l.target_repr).kind == biniou::biniou_list::Table)
              return write_function(out, tagged, "Bi_io.write_tag ob Bi_io.table_tag;",
                                    [&] { write_table_writer(out, c, kind, l.elt); });
            out.emit(R"(
              Ormelgen_runtime.Ob_run.$write$
                $tag$
                (
                  $elt$
                )
            )"_code,
                     {{"write", kind == ocaml::ocaml_list::Array ? "write_untagged_array"
                                                                 : "write_untagged_list"},
                      {"tag", get_biniou_tag(*l.elt)},
                      {"elt", [&] { write_writer(out, c, false, *l.elt); }}});
            return false;
          },
          [&](const mp::Option<reprs>& o) {
            write_option_writer(out, c, *o.elt);
            return false;
          },
          [&](const mp::Nullable<reprs>& o) {
            write_option_writer(out, c, *o.elt);
            return false;
          },
          [&](const mp::Wrap<reprs>& w) {
            const auto& wrap = mapping::get<repr::Wrap>(w.ocaml_repr).wrap;
            if (!wrap) return write_writer(out, c, tagged, *w.elt);
            out.emit(R"(
              fun ob x -> (
                let x = ( $unwrap$ ) x in (
                  $write$
                ) ob x)
            )"_code,
                     {{"unwrap", wrap->unwrap},
                      {"write", [&] { write_writer(out, c, tagged, *w.elt); }}});
            return false;
          },
          [&](const mp::Abstract<reprs>&) -> bool {
            throw std::logic_error("Ob_emit.make_writer: abstract");
          },
          [&](const auto&) {
            write_leaf(out, writer_name{m, tagged});
            return false;
          },
      },
      m.base());
}

}  // namespace ormelgen_emit::ob_emit

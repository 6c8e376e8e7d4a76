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

// "fun ob x ->" and, one step deeper, the tag when the value is written tagged: the start of
// a writer in function form, whose body follows at depth + 2.
void function_start(code_text& out, int depth, bool tagged, std::string_view tag) {
  out.line(depth, "fun ob x ->");
  if (tagged) out.line(depth + 2, FMT_COMPILE("Bi_io.write_tag ob Bi_io.{};"), tag);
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
std::array<std::string_view, 4> hashtag_chars(const std::string& name, bool has_arg) {
  const auto tag = biniou::string_of_hashtag(biniou::hash_name(name), has_arg);
  return {char_literal(tag[0]), char_literal(tag[1]), char_literal(tag[2]), char_literal(tag[3])};
}

void add_char4(code_text& out, int depth, const std::array<std::string_view, 4>& chars) {
  out.line_of(depth, "Bi_outbuf.add_char4 ob ", chars[0], " ", chars[1], " ", chars[2], " ",
              chars[3], ";");
}

void write_variant_writer(code_text& out, int depth, const context& c, std::string_view prefix,
                          const mp::variant_mapping<reprs>& v) {
  const auto& cons = mapping::get<repr::Variant>(v.ocaml_repr).variant.cons;
  if (!v.arg) {
    const auto [c0, c1, c2, c3] = hashtag_chars(v.cons, false);
    return out.line_of(depth, "| ", prefix, cons, " -> Bi_outbuf.add_char4 ob ", c0, " ", c1, " ",
                       c2, " ", c3);
  }
  // An inline record cannot leave its constructor, so no function can write or read it.
  if (std::holds_alternative<mp::Record<reprs>>(v.arg->base()))
    error::error(v.loc,
                 "Cannot write or read a variant whose argument is an inline record in Biniou "
                 "(not supported by OCaml); use a named record type instead");
  out.line_of(depth, "| ", prefix, cons, " x ->");
  add_char4(out, depth + 2, hashtag_chars(v.cons, true));
  out.line(depth + 2, "(");
  write_writer(out, depth + 4, c, true, *v.arg);
  out.line(depth + 2, ") ob x");
}

void write_record_writer(code_text& out, int depth, const context& c,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  const auto infos = get_fields(c.deref, fields);
  const auto required = std::ranges::count_if(infos, [](const auto& f) { return !f.optional; });
  if (required == static_cast<std::ptrdiff_t>(infos.size())) {
    out.line(depth, FMT_COMPILE("Bi_vint.write_uvint ob {};"), required);
  } else {
    out.line(depth, FMT_COMPILE("let len = ref {} in"), required);
    for (const auto& f : infos) {
      if (!f.optional) continue;
      out.line_of(depth, "let x_", f.ocaml_fname, " = x.", f.ocaml_fname, " in");
      out.line_of(depth, "if x_", f.ocaml_fname, " != ", *f.default_value, " then incr len;");
    }
    out.line(depth, "Bi_vint.write_uvint ob !len;");
  }
  // The hashtag of a field always says that a value follows.
  // `value` and `fname` name the value written.
  const auto app = [&](const field_info& f, const bmapping& type, std::string_view value,
                       std::string_view fname, int at) {
    add_char4(out, at, hashtag_chars(f.field->name, true));
    out.line(at, "(");
    write_writer(out, at + 2, c, true, type);
    out.line_of(at, ") ob ", value, fname, ";");
  };
  for (const auto& f : infos) {
    if (!f.optional) {
      app(f, *f.field->value, "x.", f.ocaml_fname, depth);
    } else if (f.unwrapped) {
      out.line_of(depth, "(match x_", f.ocaml_fname, " with None -> () | Some x ->");
      app(f, *ocaml::unwrap_option<reprs>(c.deref(f.field->value)), "x", "", depth + 2);
      out.line(depth, ");");
    } else {
      out.line_of(depth, "if x_", f.ocaml_fname, " != ", *f.default_value, " then (");
      app(f, *f.field->value, "x_", f.ocaml_fname, depth + 2);
      out.line(depth, ");");
    }
  }
}

void write_tuple_writer(code_text& out, int depth, const context& c,
                        const std::vector<mp::cell_mapping<reprs>>& cells) {
  const int n = static_cast<int>(cells.size());
  out.line(depth, FMT_COMPILE("Bi_vint.write_uvint ob {};"), n);
  for (int i = 0; i < n; ++i) {
    out.line(depth, "(");
    out.line(depth + 2, FMT_COMPILE("let {} = x in ("), ox_emit::nth("x", i, n));
    write_writer(out, depth + 4, c, true, *cells[static_cast<std::size_t>(i)].value);
    out.line(depth + 2, ") ob x");
    out.line(depth, ");");
  }
}

// A list of records written column by column: the row count, then, when there are rows, the
// column count, each column's field hash and node tag, and every row's cells without tags.
void write_table_writer(code_text& out, int depth, const context& c, ocaml::ocaml_list kind,
                        const ob_mapping::bptr& elt) {
  const auto resolved = c.deref(elt);
  const auto* record = std::get_if<mp::Record<reprs>>(&resolved->base());
  if (!record) error::error(mp::loc_of_mapping(*elt), "Not a record type");
  const bool array = kind == ocaml::ocaml_list::Array;
  // The cells' writers are made first, in field order, as their failures come before the
  // row's type is printed.
  code_text cells;
  for (const auto& f : record->fields) {
    cells.line(depth + 4, "(");
    write_writer(cells, depth + 6, c, false, *f.value);
    cells.line(depth + 4, ")");
    cells.line(depth + 6, FMT_COMPILE("ob x.{};"),
               mapping::get<repr::Field>(f.ocaml_repr).field.fname);
  }
  out.line(depth, array ? "let len = Array.length x in" : "let len = List.length x in");
  out.line(depth, "Bi_vint.write_uvint ob len;");
  out.line(depth, "if len > 0 then (");
  out.line(depth + 2, FMT_COMPILE("Bi_vint.write_uvint ob {};"), record->fields.size());
  for (const auto& f : record->fields) {
    out.line(depth + 2, FMT_COMPILE("Bi_io.write_hashtag ob ({}) true;"),
             biniou::hash_name(f.name));
    out.line(depth + 2, FMT_COMPILE("Bi_io.write_tag ob {};"), biniou_tag{*f.value});
  }
  // The row's type, so that its labels are those of the element even when a later record
  // declares the same ones.
  out.line(depth + 2, FMT_COMPILE("Ormelgen_runtime.Ob_run.{} (fun ob (x : {}) ->"),
           array ? "array_iter2" : "list_iter2", type_text(c, *elt));
  out.append(cells, 0);
  out.line(depth + 2, ") ob x;");
  out.line(depth, ");");
}

}  // namespace

bool write_writer(code_text& out, int depth, const context& c, bool tagged, const bmapping& m) {
  return std::visit(
      overloaded{
          [&](const mp::Sum<reprs>& s) {
            const auto prefix = ocaml::tick(mapping::get<repr::Sum>(s.ocaml_repr).kind);
            function_start(out, depth, tagged, "variant_tag");
            out.line(depth + 2, "match x with");
            for (const auto& v : s.variants) write_variant_writer(out, depth + 4, c, prefix, v);
            // No value has an empty sum's type; the writer still returns unit, so that the
            // statements that call it do not look as if they never return.
            if (s.variants.empty()) out.line(depth + 4, "| _ -> (assert false : unit)");
            return true;
          },
          [&](const mp::Record<reprs>& r) {
            function_start(out, depth, tagged, "record_tag");
            write_record_writer(out, depth + 2, c, r.fields);
            return true;
          },
          [&](const mp::Tuple<reprs>& t) {
            function_start(out, depth, tagged, "tuple_tag");
            write_tuple_writer(out, depth + 2, c, t.cells);
            return true;
          },
          [&](const mp::List<reprs>& l) {
            const auto kind = mapping::get<repr::List>(l.ocaml_repr).kind;
            if (mapping::get<brepr::List>(l.target_repr).kind == biniou::biniou_list::Table) {
              function_start(out, depth, tagged, "table_tag");
              write_table_writer(out, depth + 2, c, kind, l.elt);
              return true;
            }
            const bool array = kind == ocaml::ocaml_list::Array;
            out.line(depth, array ? "Ormelgen_runtime.Ob_run.write_untagged_array"
                                  : "Ormelgen_runtime.Ob_run.write_untagged_list");
            out.line(depth + 2, FMT_COMPILE("{}"), biniou_tag{*l.elt});
            out.line(depth + 2, "(");
            write_writer(out, depth + 4, c, false, *l.elt);
            out.line(depth + 2, ")");
            return false;
          },
          [&](const mp::Option<reprs>& o) {
            out.line(depth, "Ormelgen_runtime.Ob_run.write_untagged_option (");
            write_writer(out, depth + 2, c, true, *o.elt);
            out.line(depth, ")");
            return false;
          },
          [&](const mp::Nullable<reprs>& o) {
            out.line(depth, "Ormelgen_runtime.Ob_run.write_untagged_option (");
            write_writer(out, depth + 2, c, true, *o.elt);
            out.line(depth, ")");
            return false;
          },
          [&](const mp::Wrap<reprs>& w) {
            const auto& wrap = mapping::get<repr::Wrap>(w.ocaml_repr).wrap;
            if (!wrap) return write_writer(out, depth, c, tagged, *w.elt);
            out.line(depth, "fun ob x -> (");
            out.line(depth + 2, FMT_COMPILE("let x = ( {} ) x in ("), wrap->unwrap);
            write_writer(out, depth + 4, c, tagged, *w.elt);
            out.line(depth + 2, ") ob x)");
            return false;
          },
          [&](const mp::Abstract<reprs>&) -> bool {
            throw std::logic_error("Ob_emit.make_writer: abstract");
          },
          [&](const auto&) {
            write_leaf(out, depth, writer_name{m, tagged});
            return false;
          },
      },
      m.base());
}

}  // namespace ormelgen_emit::ob_emit

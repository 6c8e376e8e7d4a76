// Biniou record and table readers: one reference per field, presence bits for the required
// ones, the fields (or a table's columns) read in any stored order and unknown ones skipped,
// then the missing-field test.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "ormel/quote.h"
#include "ormelgen_emit/biniou/ob_emit.h"

namespace ormelgen_emit::ob_emit {

namespace mp = mapping;

namespace {

// What the readers of a record's fields share, written as text at a depth. Required field
// number j (counting required fields only) owns bit j mod 31 of presence word j / 31.
class record_study {
 public:
  record_study(const ocaml_version& version, const std::vector<field_info>& fields);

  // The reference of each field and the presence words.
  void init(code_text& out, int depth) const;
  void set_bit(code_text& out, int depth, std::size_t position) const;
  // The missing-field test, when a field is required.
  void check_bits(code_text& out, int depth) const;
  // The record built from the references, its braces at the depth.
  void create_record(code_text& out, int depth) const;

 private:
  const std::vector<field_info>& fields_;
  std::string_view placeholder_;
  std::vector<std::optional<int>> bit_of_field_;  // by position among all fields
  std::vector<std::string_view> required_names_;
};

// Never read: the missing-field test runs before the record is built.
std::string_view placeholder(const ocaml_version& version) {
  const bool opaque =
      version && (version->first > 4 || (version->first == 4 && version->second >= 3));
  return opaque ? "Obj.magic (Sys.opaque_identity 0.0)" : "Obj.magic 0.0";
}

record_study::record_study(const ocaml_version& version, const std::vector<field_info>& fields)
    : fields_(fields), placeholder_(placeholder(version)) {
  bit_of_field_.reserve(fields.size());
  required_names_.reserve(fields.size());
  for (const auto& f : fields) {
    if (f.optional && !f.default_value)
      throw std::logic_error("Ob_emit.study_record: optional field without default");
    if (f.optional) {
      bit_of_field_.emplace_back();
      continue;
    }
    bit_of_field_.emplace_back(static_cast<int>(required_names_.size()));
    required_names_.push_back(f.field->name);
  }
}

void record_study::init(code_text& out, int depth) const {
  for (const auto& f : fields_)
    out.line_of(depth, "let field_", f.ocaml_fname, " = ref (",
                f.default_value ? std::string_view(*f.default_value) : placeholder_, ") in");
  for (std::size_t k = 0; k < (required_names_.size() + 30) / 31; ++k)
    out.line(depth, FMT_COMPILE("let bits{} = ref 0 in"), k);
}

void record_study::set_bit(code_text& out, int depth, std::size_t position) const {
  const auto bit = bit_of_field_[position];
  if (!bit) return;
  char word[12], mask[12];
  const std::string_view w(word, std::to_chars(word, std::end(word), *bit / 31).ptr);
  const std::string_view m(mask, std::to_chars(mask, std::end(mask), 1 << (*bit % 31), 16).ptr);
  out.line_of(depth, "bits", w, " := !bits", w, " lor 0x", m, ";");
}

void record_study::check_bits(code_text& out, int depth) const {
  const auto n = required_names_.size();
  if (n == 0) return;
  const auto words = (n + 30) / 31;
  // The line is made here, on the stack, as its pieces are many.
  fmt::memory_buffer text;
  auto to = fmt::format_to(fmt::appender(text), FMT_COMPILE("if "));
  for (std::size_t k = 0; k < words; ++k) {
    const auto bits = k + 1 < words ? 31 : n - 31 * k;
    const auto mask = bits == 31 ? 0x7fffffffU : (1U << bits) - 1;
    to = fmt::format_to(to, FMT_COMPILE("{}!bits{} <> 0x{:x}"), k ? " || " : "", k, mask);
  }
  to = fmt::format_to(to, FMT_COMPILE(" then Ormelgen_runtime.Ob_run.missing_fields [| "));
  for (std::size_t k = 0; k < words; ++k)
    to = fmt::format_to(to, FMT_COMPILE("{}!bits{}"), k ? "; " : "", k);
  to = fmt::format_to(to, FMT_COMPILE(" |] [| "));
  for (std::size_t j = 0; j < n; ++j)
    to = fmt::format_to(to, FMT_COMPILE("{}{}"), j ? "; " : "", ormel::quote(required_names_[j]));
  fmt::format_to(to, FMT_COMPILE(" |];"));
  out.line(depth, std::string_view(text.data(), text.size()));
}

void record_study::create_record(code_text& out, int depth) const {
  out.line(depth, "{");
  for (const auto& f : fields_)
    out.line_of(depth + 2, f.ocaml_fname, " = !field_", f.ocaml_fname, ";");
  out.line(depth, "}");
}

}  // namespace

void write_record_reader(code_text& out, int depth, const context& c, const ocaml_version& version,
                         const std::optional<std::string>& type_annot,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  const auto infos = get_fields(c.deref, fields);
  const record_study study(version, infos);
  study.init(out, depth);
  out.line(depth, "let len = Bi_vint.read_uvint ib in");
  out.line(depth, "for i = 1 to len do");
  out.line(depth + 2, "match Bi_io.read_field_hashtag ib with");
  const int at = depth + 6;  // a case's code
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const auto& f = infos[i];
    const fmt::format_int hash(biniou::hash_name(f.field->name));
    out.line_of(depth + 4, "| ", std::string_view(hash.data(), hash.size()), " ->");
    out.line_of(at, "field_", f.ocaml_fname, " := (");
    const int read = f.unwrapped ? at + 4 : at + 2;
    if (f.unwrapped) out.line(at + 2, "Some (");
    const auto value =
        f.unwrapped ? ocaml::unwrap_option<reprs>(c.deref(f.field->value)) : f.field->value;
    out.line(read, "(");
    write_reader(out, read + 2, c, true, version, std::nullopt, *value);
    out.line(read, ") ib");
    if (f.unwrapped) out.line(at + 2, ")");
    out.line(at, ");");
    study.set_bit(out, at, i);
  }
  // The installed library's skipper fails on tables that have rows; the runtime's does not.
  out.line(depth + 4, "| _ -> Ormelgen_runtime.Ob_run.skip ib");
  out.line(depth, "done;");
  study.check_bits(out, depth);
  out.line(depth, "(");
  study.create_record(out, depth + 2);
  out.line(depth, FMT_COMPILE("{})"), ox_emit::insert_annot(type_annot));
}

void write_table_reader(code_text& out, int depth, const context& c, const ocaml_version& version,
                        const ormel::ast::loc& l, ocaml::ocaml_list kind,
                        const ob_mapping::bptr& elt) {
  const bool array = kind == ocaml::ocaml_list::Array;
  const auto resolved = c.deref(elt);
  const auto* record = std::get_if<mp::Record<reprs>>(&resolved->base());
  if (!record) error::error(l, "Not a list or array of records");
  if (mapping::get<ocaml::repr::Record>(record->ocaml_repr).kind == ocaml::ocaml_record::Object)
    error::error(record->loc, "Sorry, OCaml objects are not supported");
  const auto infos = get_fields(c.deref, record->fields);
  const record_study study(version, infos);
  out.line(depth, "let row_num = Bi_vint.read_uvint ib in");
  out.line(depth, FMT_COMPILE("if row_num = 0 then {}"), array ? "[| |]" : "[ ]");
  out.line(depth, "else");
  const int rows = depth + 2;
  // Rows without columns hold no bytes: their count is bounded before any is read.
  out.line(rows, "let col_num = Ormelgen_runtime.Ob_run.read_column_count row_num ib in");
  study.init(out, rows);
  out.line(rows, "let readers =");
  out.line(rows + 2, "Ormelgen_runtime.Ob_run.array_init2 col_num ib (");
  out.line(rows + 4, "fun col ib ->");
  out.line(rows + 6, "let h = Bi_io.read_field_hashtag ib in");
  out.line(rows + 6, "let tag = Bi_io.read_tag ib in");
  out.line(rows + 6, "match h with");
  // A required column's bit is set when its header is read, so that a missing one fails
  // before any row.
  const int column = rows + 10;
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const auto& f = infos[i];
    out.line(rows + 8, FMT_COMPILE("| {} ->"), biniou::hash_name(f.field->name));
    study.set_bit(out, column, i);
    out.line(column, "let read =");
    out.line(column + 2, "(");
    write_reader(out, column + 4, c, false, version, std::nullopt, *f.field->value);
    out.line(column + 2, ")");
    out.line(column + 4, "tag");
    out.line(column, "in");
    out.line(column, FMT_COMPILE("(fun ib -> field_{} := read ib)"), f.ocaml_fname);
  }
  // Table cells carry no tag of their own: the column's tag says how to skip one.
  out.line(rows + 8, "| _ -> Ormelgen_runtime.Ob_run.skip_untagged tag");
  out.line(rows + 2, ")");
  out.line(rows, "in");
  study.check_bits(out, rows);
  // The rows grow with what is read, never with the count that the input claims; each is
  // typed as the element, whose labels a later record may declare too.
  out.line(rows, "let a =");
  out.line(rows + 2, "Ormelgen_runtime.Ob_run.array_init2 row_num ib (fun row ib ->");
  out.line(rows + 4, "for i = 0 to Array.length readers - 1 do");
  out.line(rows + 6, "readers.(i) ib");
  out.line(rows + 4, "done;");
  out.line(rows + 4, "(");
  study.create_record(out, rows + 6);
  out.line(rows + 4, FMT_COMPILE(" : {})"), type_text(c, *elt));
  out.line(rows + 2, ")");
  out.line(rows, "in");
  out.line(rows, array ? "a" : "Array.to_list a");
}

}  // namespace ormelgen_emit::ob_emit

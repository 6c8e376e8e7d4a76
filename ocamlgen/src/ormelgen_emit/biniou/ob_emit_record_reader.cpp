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

// What the readers of a record's fields share. Required field number j (counting required
// fields only) owns bit j mod 31 of presence word j / 31.
class record_study {
 public:
  record_study(const ocaml_version& version, const std::vector<field_info>& fields);

  // The reference of each field and the presence words.
  void init(code_text& out) const;
  void set_bit(code_text& out, std::size_t position) const;
  // The missing-field test, when a field is required: one line, or nothing.
  std::string check_bits() const;
  // The record built from the references.
  void create_record(code_text& out) const;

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

void record_study::init(code_text& out) const {
  for (const auto& f : fields_)
    out.emit("let field_$name$ = ref ($value$) in"_code,
             {{"name", f.ocaml_fname},
              {"value", f.default_value ? std::string_view(*f.default_value) : placeholder_}});
  for (std::size_t k = 0; k < (required_names_.size() + 30) / 31; ++k)
    out.emit("let bits$k$ = ref 0 in"_code, {{"k", k}});
}

void record_study::set_bit(code_text& out, std::size_t position) const {
  const auto bit = bit_of_field_[position];
  if (!bit) return;
  char mask[12];
  const std::string_view m(mask, std::to_chars(mask, std::end(mask), 1 << (*bit % 31), 16).ptr);
  out.emit("bits$word$ := !bits$word$ lor 0x$mask$;"_code, {{"word", *bit / 31}, {"mask", m}});
}

std::string record_study::check_bits() const {
  const auto n = required_names_.size();
  if (n == 0) return {};
  const auto words = (n + 30) / 31;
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
  return fmt::to_string(text);
}

void record_study::create_record(code_text& out) const {
  out.emit(R"(
    {
      $fields$
    }
  )"_code,
           {{"fields", [&] {
               for (const auto& f : fields_)
                 out.emit("$name$ = !field_$name$;"_code, {{"name", f.ocaml_fname}});
             }}});
}

}  // namespace

void write_record_reader(code_text& out, const context& c, const ocaml_version& version,
                         const std::optional<std::string>& type_annot,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  const auto infos = get_fields(c.deref, fields);
  const record_study study(version, infos);
  const auto read_field = [&](const field_info& f) {
    if (!f.unwrapped)
      return out.emit(
          R"(
        (
          $read$
        ) ib
      )"_code,
          {{"read", [&] { write_reader(out, c, true, version, std::nullopt, *f.field->value); }}});
    const auto value = ocaml::unwrap_option<reprs>(c.deref(f.field->value));
    out.emit(R"(
      Some (
        (
          $read$
        ) ib
      )
    )"_code,
             {{"read", [&] { write_reader(out, c, true, version, std::nullopt, *value); }}});
  };
  const auto cases = [&] {
    for (std::size_t i = 0; i < infos.size(); ++i)
      out.emit(R"(
        | $hash$ ->
          field_$name$ := (
            $read$
          );
          $set_bit$
      )"_code,
               {{"hash", biniou::hash_name(infos[i].field->name)},
                {"name", infos[i].ocaml_fname},
                {"read", [&] { read_field(infos[i]); }},
                {"set_bit", [&] { study.set_bit(out, i); }}});
  };
  // The installed library's skipper fails on tables that have rows; the runtime's does not.
  out.emit(R"(
    $init$
    let len = Bi_vint.read_uvint ib in
    for i = 1 to len do
      match Bi_io.read_field_hashtag ib with
        $cases$
        | _ -> Ormelgen_runtime.Ob_run.skip ib
    done;
    $check_bits$
    (
      $record$
    $annot$)
  )"_code,
           {{"init", [&] { study.init(out); }},
            {"cases", cases},
            {"check_bits", study.check_bits()},
            {"record", [&] { study.create_record(out); }},
            {"annot", ox_emit::insert_annot(type_annot)}});
}

void write_table_reader(code_text& out, const context& c, const ocaml_version& version,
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
  const auto columns = [&] {
    for (std::size_t i = 0; i < infos.size(); ++i) {
      const auto& value = *infos[i].field->value;
      out.emit(R"(
        | $hash$ ->
          $set_bit$
          let read =
            (
              $read$
            )
              tag
          in
          (fun ib -> field_$name$ := read ib)
      )"_code,
               {{"hash", biniou::hash_name(infos[i].field->name)},
                {"set_bit", [&] { study.set_bit(out, i); }},
                {"read", [&] { write_reader(out, c, false, version, std::nullopt, value); }},
                {"name", infos[i].ocaml_fname}});
    }
  };
  // Rows without columns hold no bytes: their count is bounded before any is read. A required
  // column's bit is set when its header is read, so that a missing one fails before any row.
  // Table cells carry no tag of their own: the column's tag says how to skip one. The rows grow
  // with what is read, never with the count that the input claims; each is typed as the
  // element, whose labels a later record may declare too.
  out.emit(R"(
    let row_num = Bi_vint.read_uvint ib in
    if row_num = 0 then $empty$
    else
      let col_num = Ormelgen_runtime.Ob_run.read_column_count row_num ib in
      $init$
      let readers =
        Ormelgen_runtime.Ob_run.array_init2 col_num ib (
          fun col ib ->
            let h = Bi_io.read_field_hashtag ib in
            let tag = Bi_io.read_tag ib in
            match h with
              $columns$
              | _ -> Ormelgen_runtime.Ob_run.skip_untagged tag
        )
      in
      $check_bits$
      let a =
        Ormelgen_runtime.Ob_run.array_init2 row_num ib (fun row ib ->
          for i = 0 to Array.length readers - 1 do
            readers.(i) ib
          done;
          (
            $record$
           : $row$)
        )
      in
      $result$
  )"_code,
           {{"empty", array ? "[| |]" : "[ ]"},
            {"init", [&] { study.init(out); }},
            {"columns", columns},
            {"check_bits", study.check_bits()},
            {"record", [&] { study.create_record(out); }},
            {"row", type_text(c, *elt)},
            {"result", array ? "a" : "Array.to_list a"}});
}

}  // namespace ormelgen_emit::ob_emit

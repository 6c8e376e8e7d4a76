// Biniou record readers: the fields read in any stored order and unknown ones skipped, then
// the missing-field test.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ormelgen_emit/biniou/ob_emit_record_study.h"

namespace ormelgen_emit::ob_emit {

namespace mp = mapping;

// The text expects ib to be bound and placed just after the record tag. The stored length counts
// known and unknown fields alike, so the loop passes over exactly the bytes of this record.
void write_record_reader(code_text& out, const context& c, const ocaml_version& version,
                         const std::optional<std::string>& type_annot,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  // The study keeps a reference to infos, so infos must outlive it and stay unchanged.
  const auto infos = get_fields(c.deref, fields);
  const record_study study(version, infos);
  const auto read_field = [&](const field_info& f) {
    // An unwrapped field is stored as the bare value, without an option around it: a stored one is
    // read as Some, and an absent one keeps its default.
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
    // Position i names the same field here and in the study. A field stored twice keeps its last
    // value, and setting its bit again changes nothing.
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

}  // namespace ormelgen_emit::ob_emit

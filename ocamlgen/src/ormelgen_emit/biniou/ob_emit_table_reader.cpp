// Biniou table readers: a list or array of records stored column by column, the columns read in
// any stored order and unknown ones skipped, then the rows.
#include <cstddef>
#include <variant>

#include "ormelgen_emit/biniou/ob_emit_record_study.h"

namespace ormelgen_emit::ob_emit {

namespace mp = mapping;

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

// Biniou record and table readers: one reference per field, presence bits for the required
// ones, the fields (or a table's columns) read in any stored order and unknown ones skipped,
// then the missing-field test.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <stdexcept>

#include "ormel/quote.h"
#include "ormelgen_emit/ob_emit.h"

namespace ormelgen_emit::ob_emit {

namespace mp = mapping;
using indent::block;
using indent::inline_;
using indent::line;
using indent::seq;

namespace {

// What the readers of a record's fields share. Required field number j (counting required
// fields only) owns bit j mod 31 of presence word j / 31.
struct record_study {
  nodes init_fields;
  nodes init_bits;
  std::vector<std::optional<int>> bit_of_field;  // by position among all fields
  std::optional<indent::t> check_bits;
  nodes create_record;

  nodes set_bit(std::size_t position) const {
    const auto bit = bit_of_field[position];
    if (!bit) return seq();
    return seq(line(FMT_COMPILE("bits{0} := !bits{0} lor 0x{1:x};"), *bit / 31, 1 << (*bit % 31)));
  }
};

// Never read: the missing-field test runs before the record is built.
std::string placeholder(const ocaml_version& version) {
  const bool opaque = version && (version->first > 4 || (version->first == 4 && version->second >= 3));
  return opaque ? "Obj.magic (Sys.opaque_identity 0.0)" : "Obj.magic 0.0";
}

record_study study_record(const ocaml_version& version, const std::vector<field_info>& fields) {
  record_study s;
  std::vector<std::string> required_names;
  for (const auto& f : fields) {
    if (f.optional && !f.default_value)
      throw std::logic_error("Ob_emit.study_record: optional field without default");
    s.init_fields.push_back(line(FMT_COMPILE("let field_{} = ref ({}) in"), f.ocaml_fname,
                                 f.default_value.value_or(placeholder(version))));
    if (f.optional) {
      s.bit_of_field.emplace_back();
      continue;
    }
    s.bit_of_field.emplace_back(static_cast<int>(required_names.size()));
    required_names.push_back(ormel::quote(f.field->name));
  }
  const auto n = required_names.size();
  std::vector<int> masks((n + 30) / 31, 0);
  for (std::size_t j = 0; j < n; ++j) masks[j / 31] |= 1 << (j % 31);
  std::vector<std::string> tests, words;
  for (std::size_t k = 0; k < masks.size(); ++k) {
    s.init_bits.push_back(line(FMT_COMPILE("let bits{} = ref 0 in"), k));
    tests.push_back(fmt::format(FMT_COMPILE("!bits{} <> 0x{:x}"), k, masks[k]));
    words.push_back(fmt::format(FMT_COMPILE("!bits{}"), k));
  }
  if (n > 0)
    s.check_bits =
        line(FMT_COMPILE("if {} then Ormelgen_runtime.Ob_run.missing_fields [| {} |] [| {} |];"),
             fmt::join(tests, " || "), fmt::join(words, "; "), fmt::join(required_names, "; "));
  nodes assignments;
  for (const auto& f : fields)
    assignments.push_back(line(FMT_COMPILE("{0} = !field_{0};"), f.ocaml_fname));
  s.create_record = seq(line("{"), block(std::move(assignments)), line("}"));
  return s;
}

}  // namespace

nodes make_record_reader(const context& c, const ocaml_version& version,
                         const std::optional<std::string>& type_annot,
                         const std::vector<mp::field_mapping<reprs>>& fields) {
  const auto infos = get_fields(c.deref, fields);
  auto study = study_record(version, infos);
  nodes cases;
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const auto& f = infos[i];
    const auto value =
        f.unwrapped ? ocaml::unwrap_option<reprs>(c.deref(f.field->value)) : f.field->value;
    auto read = seq(line("("), block(make_reader(c, true, version, std::nullopt, *value)),
               line(") ib"));
    if (f.unwrapped) read = seq(line("Some ("), block(std::move(read)), line(")"));
    auto assign =
        seq(line(FMT_COMPILE("field_{} := ("), f.ocaml_fname), block(std::move(read)), line(");"));
    for (auto& b : study.set_bit(i)) assign.push_back(std::move(b));
    cases.push_back(line(FMT_COMPILE("| {} ->"), biniou::hash_name(f.field->name)));
    cases.push_back(block(std::move(assign)));
  }
  // The installed library's skipper fails on tables that have rows; the runtime's does not.
  cases.push_back(line("| _ -> Ormelgen_runtime.Ob_run.skip ib"));
  auto body =
      seq(inline_(std::move(study.init_fields)), inline_(std::move(study.init_bits)),
          line("let len = Bi_vint.read_uvint ib in"), line("for i = 1 to len do"),
          block(seq(line("match Bi_io.read_field_hashtag ib with"), block(std::move(cases)))),
          line("done;"));
  if (study.check_bits) body.push_back(std::move(*study.check_bits));
  body.push_back(line("("));
  body.push_back(block(std::move(study.create_record)));
  body.push_back(line(ox_emit::insert_annot(type_annot) + ")"));
  return body;
}

nodes make_table_reader(const context& c, const ocaml_version& version, const ormel::ast::loc& l,
                        ocaml::ocaml_list kind, const ob_mapping::bptr& elt) {
  const bool array = kind == ocaml::ocaml_list::Array;
  const auto resolved = c.deref(elt);
  const auto* record = std::get_if<mp::Record<reprs>>(&resolved->base());
  if (!record) error::error(l, "Not a list or array of records");
  if (mapping::get<ocaml::repr::Record>(record->ocaml_repr).kind == ocaml::ocaml_record::Object)
    error::error(record->loc, "Sorry, OCaml objects are not supported");
  const auto infos = get_fields(c.deref, record->fields);
  auto study = study_record(version, infos);
  // A required column's bit is set when its header is read, so that a missing one fails
  // before any row.
  nodes cases;
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const auto& f = infos[i];
    nodes column = study.set_bit(i);
    column.push_back(line("let read ="));
    column.push_back(block(seq(line("("),
                            block(make_reader(c, false, version, std::nullopt, *f.field->value)),
                            line(")"), block(seq(line("tag"))))));
    column.push_back(line("in"));
    column.push_back(line(FMT_COMPILE("(fun ib -> field_{} := read ib)"), f.ocaml_fname));
    cases.push_back(line(FMT_COMPILE("| {} ->"), biniou::hash_name(f.field->name)));
    cases.push_back(block(std::move(column)));
  }
  // Table cells carry no tag of their own: the column's tag says how to skip one.
  cases.push_back(line("| _ -> Ormelgen_runtime.Ob_run.skip_untagged tag"));
  auto rows =
      seq(line("let col_num = Bi_vint.read_uvint ib in"), inline_(std::move(study.init_fields)),
          inline_(std::move(study.init_bits)), line("let readers ="),
          block(seq(line("Ormelgen_runtime.Ob_run.array_init2 col_num ib ("),
                    block(seq(line("fun col ib ->"),
                              block(seq(line("let h = Bi_io.read_field_hashtag ib in"),
                                        line("let tag = Bi_io.read_tag ib in"),
                                        line("match h with"), block(std::move(cases)))))),
                    line(")"))),
          line("in"));
  if (study.check_bits) rows.push_back(std::move(*study.check_bits));
  // The rows grow with what is read, never with the count that the input claims; each is
  // typed as the element, whose labels a later record may declare too.
  rows.push_back(line("let a ="));
  rows.push_back(block(seq(line("Ormelgen_runtime.Ob_run.array_init2 row_num ib (fun row ib ->"),
                           block(seq(line("for i = 0 to Array.length readers - 1 do"),
                                     block(seq(line("readers.(i) ib"))), line("done;"), line("("),
                                     block(std::move(study.create_record)),
                                     line(FMT_COMPILE(" : {})"), type_text(c, *elt)))),
                           line(")"))));
  rows.push_back(line("in"));
  rows.push_back(line(array ? "a" : "Array.to_list a"));
  return seq(line("let row_num = Bi_vint.read_uvint ib in"),
             line(FMT_COMPILE("if row_num = 0 then {}"), array ? "[| |]" : "[ ]"), line("else"),
             block(std::move(rows)));
}

}  // namespace ormelgen_emit::ob_emit

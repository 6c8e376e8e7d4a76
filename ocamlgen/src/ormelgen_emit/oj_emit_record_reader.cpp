// JSON record readers: the body of `fun p lb -> ...` that reads a JSON object member by member,
// finds each member's field with the generated name matcher, and builds the record at the
// closing brace.
#include <fmt/compile.h>
#include <fmt/format.h>

#include "ormel/quote.h"
#include "ormelgen_emit/oj_emit.h"
#include "ormelgen_emit/string_match.h"

namespace ormelgen_emit::oj_emit {

using indent::block;
using indent::inline_;
using indent::line;
using indent::seq;

namespace {

// One initial-value line and one record-field line per field. Required and optional fields
// start as None; a field with default starts as its default.
std::pair<code, code> study_record(const std::vector<ox_emit::json_field_info<reprs>>& fields) {
  code init, record;
  for (const auto& f : fields) {
    const auto t = "field_" + f.ocaml_fname;
    init.push_back(line(
        fmt::format(FMT_COMPILE("let {} = ref ({}) in"), t, f.default_value.value_or("None"))));
    if (f.default_value) {
      record.push_back(line(FMT_COMPILE("{} = !{};"), f.ocaml_fname, t));
    } else {
      if (f.optional)
        throw std::logic_error("Oj_emit.study_record: optional field without default");
      record.push_back(line(FMT_COMPILE("{} = (match !{} with Some x -> x | None -> "
                                        "Ormelgen_runtime.Oj_run.missing_field p {});"),
                            f.ocaml_fname, t, ormel::quote(f.ocaml_fname)));
    }
  }
  return {std::move(init), std::move(record)};
}

// Reads the member's value into the field's temporary. A null in an optional or with-default
// member leaves the temporary as it is, unless the record keeps nulls.
code make_field_case(const json_settings& p, const ox_emit::json_field_info<reprs>& f,
                     bool keep_nulls) {
  code v =
      seq(line("("), block(make_reader(p, std::nullopt, *unwrap_f_value(p, f))), line(") p lb"));
  if (!f.optional || f.unwrapped) v = seq(line("Some ("), block(std::move(v)), line(")"));
  code x = seq(line(FMT_COMPILE("field_{} := ("), f.ocaml_fname), block(std::move(v)), line(");"));
  if (f.optional && !keep_nulls)
    x = seq(line("if not (Yojson.Safe.read_null_if_possible p lb) then ("), block(std::move(x)),
            line(")"));
  return x;
}

}  // namespace

code make_record_reader(const json_settings& p, const std::optional<std::string>& type_annot,
                        const ormel::ast::loc& l,
                        const std::vector<mapping::field_mapping<reprs>>& field_mappings,
                        const ormel::json::json_record& record) {
  const auto fields = ox_emit::get_fields(p.deref, field_mappings);
  auto [init, record_fields] = study_record(fields);
  string_match::cases cases;
  for (const auto& f : fields)
    cases.emplace_back(f.json_fname, make_field_case(p, f, record.json_keep_nulls));
  // An unknown member: its name goes to the handler, with the record type's location.
  code unknown = seq(line("-1"));
  if (p.unknown_field_handler_expr)
    unknown = seq(line(FMT_COMPILE("({}) {} (String.sub s pos len); -1"),
                       *p.unknown_field_handler_expr, ormel::quote(ormel::ast::string_of_loc(l))));
  auto [matcher, dispatch] = string_match::make_ocaml_int_mapping(
      unknown, std::move(cases), {.exit_with = string_match::Expr{}},
      seq(line("Yojson.Safe.skip_json p lb")));
  // The member code comes twice, made once.
  const auto member = indent::shared(
      inline_(seq(line("Yojson.Safe.read_space p lb;"), line("let f ="), block(std::move(matcher)),
                  line("in"), line("let i = Yojson.Safe.map_ident p f lb in"),
                  line("Ormelgen_runtime.Oj_run.read_until_field_value p lb;"), line("("),
                  block(std::move(dispatch)), line(");"))));
  return seq(line("Yojson.Safe.read_space p lb;"), line("Yojson.Safe.read_lcurl p lb;"),
             inline_(std::move(init)), line("try"),
             block(seq(line("Yojson.Safe.read_space p lb;"),
                       line("Yojson.Safe.read_object_end lb;"), member, line("while true do"),
                       block(seq(line("Yojson.Safe.read_space p lb;"),
                                 line("Yojson.Safe.read_object_sep p lb;"), member)),
                       line("done;"), line("assert false;"))),
             line("with Yojson.End_of_object -> ("),
             block(seq(block(seq(line("("),
                                 block(seq(line("{"), block(std::move(record_fields)), line("}"))),
                                 line(ox_emit::insert_annot(type_annot) + ")"))),
                       line(")"))));
}

}  // namespace ormelgen_emit::oj_emit

// JSON record readers: the body of `fun p lb -> ...`, written as text, that reads a JSON object
// member by member, finds each member's field with the generated name matcher, and builds the
// record at the closing brace.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <exception>
#include <stdexcept>

#include "ormel/quote.h"
#include "ormelgen_emit/json/oj_emit.h"
#include "ormelgen_emit/string_match/string_match.h"

namespace ormelgen_emit::oj_emit {

namespace {

// Whether the JSON of a value can be null: a unit, nullable or untyped value, wrapped or not.
bool admits_null(const json_settings& p, const mapping::ptr<reprs>& x) {
  const auto& base = mapping::unwrap(p.deref, x)->base();
  return std::holds_alternative<mapping::Unit<reprs>>(base) ||
         std::holds_alternative<mapping::Nullable<reprs>>(base) ||
         std::holds_alternative<mapping::Abstract<reprs>>(base);
}

// Reads the member's value into the field's temporary, at the depth. A null in an optional or
// with-default member leaves the temporary as it is, unless the record keeps nulls or the null
// is the value's own (the writer writes Some () of a unit option as null: it must come back).
void write_field_case(code_text& out, int depth, const json_settings& p,
                      const ox_emit::json_field_info<reprs>& f, bool keep_nulls) {
  const auto value_mapping = unwrap_f_value(p, f);
  const bool skip_null = f.optional && !keep_nulls && !admits_null(p, value_mapping);
  const bool some = !f.optional || f.unwrapped;
  const int assign = skip_null ? depth + 2 : depth;
  const int value = some ? assign + 4 : assign + 2;
  if (skip_null) out.line(depth, "if not (Yojson.Safe.read_null_if_possible p lb) then (");
  out.line_of(assign, "field_", f.ocaml_fname, " := (");
  if (some) out.line(assign + 2, "Some (");
  out.line(value, "(");
  write_reader(out, value + 2, p, std::nullopt, *value_mapping);
  out.line(value, ") p lb");
  if (some) out.line(assign + 2, ")");
  out.line(assign, ");");
  if (skip_null) out.line(depth, ")");
}

}  // namespace

void write_record_reader(code_text& out, int depth, const json_settings& p,
                         const std::optional<std::string>& type_annot, const ormel::ast::loc& l,
                         const std::vector<mapping::field_mapping<reprs>>& field_mappings,
                         const ormel::json::json_record& record) {
  const auto fields = ox_emit::get_fields(p.deref, field_mappings);
  // Required and optional fields start as None; a field with default starts as its default.
  for (const auto& f : fields) {
    if (!f.default_value && f.optional)
      throw std::logic_error("Oj_emit.write_record_reader: optional field without default");
  }
  std::vector<std::string_view> keys;
  keys.reserve(fields.size());
  for (const auto& f : fields) keys.push_back(f.json_fname);
  // An unknown member: its name goes to the handler, with the record type's location.
  static const auto minus_one = [] {
    code_text text;
    text.line(0, "-1");
    return text;
  }();
  code_text handler;
  if (p.unknown_field_handler_expr)
    handler.line(0, FMT_COMPILE("({}) {} (String.sub s pos len); -1"),
                 *p.unknown_field_handler_expr, ormel::quote(ormel::ast::string_of_loc(l)));
  const auto& unknown = p.unknown_field_handler_expr ? handler : minus_one;

  out.line(depth, "Yojson.Safe.read_space p lb;");
  out.line(depth, "Yojson.Safe.read_lcurl p lb;");
  for (const auto& f : fields) {
    out.line_of(depth, "let field_", f.ocaml_fname, " = ref (",
                f.default_value ? std::string_view(*f.default_value) : "None", ") in");
  }
  out.line(depth, "try");
  out.line(depth + 2, "Yojson.Safe.read_space p lb;");
  out.line(depth + 2, "Yojson.Safe.read_object_end lb;");
  // The member code comes twice: made here, then written again in the loop. The matcher fails
  // on equal keys, which is reported only if no field's case fails, as when the cases were made
  // first.
  const auto member = out.line_count();
  const int at = depth + 2;
  out.line(at, "Yojson.Safe.read_space p lb;");
  out.line(at, "let f =");
  std::exception_ptr equal_keys;
  try {
    p.matchers->write(out, at + 2, unknown, keys);
  } catch (const std::invalid_argument&) {
    equal_keys = std::current_exception();
  }
  out.lines(at, R"(in
let i = Yojson.Safe.map_ident p f lb in
Ormelgen_runtime.Oj_run.read_until_field_value p lb;
(
  match i with
)");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const fmt::format_int index(i);
    out.line_of(at + 4, "| ", std::string_view(index.data(), index.size()), " ->");
    write_field_case(out, at + 6, p, fields[i], record.json_keep_nulls);
  }
  if (equal_keys) std::rethrow_exception(equal_keys);
  out.lines(at, R"(    | _ -> (
        Yojson.Safe.skip_json p lb
      )
);
)");
  const auto member_end = out.line_count();
  out.line(depth + 2, "while true do");
  out.line(depth + 4, "Yojson.Safe.read_space p lb;");
  out.line(depth + 4, "Yojson.Safe.read_object_sep p lb;");
  out.repeat(member, member_end, 2);
  out.line(depth + 2, "done;");
  out.line(depth + 2, "assert false;");
  out.line(depth, "with Yojson.End_of_object -> (");
  out.line(depth + 4, "(");
  out.line(depth + 6, "{");
  for (const auto& f : fields) {
    if (f.default_value)
      out.line_of(depth + 8, f.ocaml_fname, " = !field_", f.ocaml_fname, ";");
    else
      out.line_of(depth + 8, f.ocaml_fname, " = (match !field_", f.ocaml_fname,
                  " with Some x -> x | None -> Ormelgen_runtime.Oj_run.missing_field p ",
                  ormel::quote(f.ocaml_fname), ");");
  }
  out.line(depth + 6, "}");
  out.line(depth + 4, FMT_COMPILE("{})"), ox_emit::insert_annot(type_annot));
  out.line(depth + 2, ")");
}

}  // namespace ormelgen_emit::oj_emit

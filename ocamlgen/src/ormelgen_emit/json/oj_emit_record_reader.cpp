// JSON record readers: the body of `fun p lb -> ...`, written as text, that reads a JSON object
// member by member, finds each member's field with the generated name matcher, and builds the
// record at the closing brace.
#include <exception>
#include <stdexcept>

#include "ormel/quote.h"
#include "ormelgen_emit/json/oj_emit.h"
#include "ormelgen_emit/string_match/string_match.h"

namespace ormelgen_emit::oj_emit {

namespace {

// Reads the member's value into the field's temporary. A null in an optional or with-default
// member leaves the temporary as it is, unless the record keeps nulls or the null is the value's
// own (the writer writes Some () of a unit option as null: it must come back).
void write_field_case(code_text& out, const json_settings& p,
                      const ox_emit::json_field_info<reprs>& f, bool keep_nulls) {
  const auto value_mapping = unwrap_f_value(p, f);
  const bool skip_null = f.optional && !keep_nulls && !f.own_null;
  const auto value = [&] {
    static constexpr auto read_value = R"(
      (
        $reader$
      ) p lb
    )"_code;
    out.emit(read_value, {{"reader", [&] { write_reader(out, p, std::nullopt, *value_mapping); }}});
  };
  const auto some = [&] {
    static constexpr auto some_value = R"(
      Some (
        $value$
      )
    )"_code;
    out.emit(some_value, {{"value", value}});
  };
  // An optional field's temporary holds the option itself, unless it is unwrapped.
  const bool is_some = !f.optional || f.unwrapped;
  const auto assign = [&] {
    static constexpr auto assign_field = R"(
      field_$name$ := (
        $value$
      );
    )"_code;
    out.emit(assign_field,
             {{"name", f.ocaml_fname}, {"value", [&] { is_some ? some() : value(); }}});
  };
  if (!skip_null) return assign();
  static constexpr auto unless_null = R"(
    if not (Yojson.Safe.read_null_if_possible p lb) then (
      $assign$
    )
  )"_code;
  out.emit(unless_null, {{"assign", assign}});
}

}  // namespace

void write_record_reader(code_text& out, const json_settings& p,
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
    text.emit("-1"_code);
    return text;
  }();
  code_text handler;
  if (p.unknown_field_handler_expr)
    handler.emit("($handler$) $loc$ (String.sub s pos len); -1"_code,
                 {{"handler", *p.unknown_field_handler_expr},
                  {"loc", ormel::quote(ormel::ast::string_of_loc(l))}});
  const auto& unknown = p.unknown_field_handler_expr ? handler : minus_one;

  // The member code comes twice: made first, then written again in the loop. The matcher fails
  // on equal keys, which is reported only if no field's case fails, as when the cases were made
  // first.
  std::size_t member = 0, member_end = 0;
  int member_indent = 0;
  const auto cases = [&] {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      static constexpr auto field_case = R"(
        | $i$ ->
          $case$
      )"_code;
      out.emit(field_case,
               {{"i", i},
                {"case", [&] { write_field_case(out, p, fields[i], record.json_keep_nulls); }}});
    }
  };
  const auto first_member = [&] {
    member = out.line_count();
    member_indent = out.indent;
    std::exception_ptr equal_keys;
    static constexpr auto member_reader = R"(
      Yojson.Safe.read_space p lb;
      let f =
        $matcher$
      in
      let i = Yojson.Safe.map_ident p f lb in
      Ormelgen_runtime.Oj_run.read_until_field_value p lb;
      (
        match i with
          $cases$
          | _ -> (
              Yojson.Safe.skip_json p lb
            )
      );
    )"_code;
    out.emit(member_reader, {{"matcher",
                              [&] {
                                try {
                                  p.matchers->write(out, unknown, keys);
                                } catch (const std::invalid_argument&) {
                                  equal_keys = std::current_exception();
                                }
                              }},
                             {"cases", [&] {
                                cases();
                                if (equal_keys) std::rethrow_exception(equal_keys);
                              }}});
    member_end = out.line_count();
  };
  static constexpr auto record_reader = R"(
    Yojson.Safe.read_space p lb;
    Yojson.Safe.read_lcurl p lb;
    $fields$
    try
      Yojson.Safe.read_space p lb;
      Yojson.Safe.read_object_end lb;
      $member$
      while true do
        Yojson.Safe.read_space p lb;
        Yojson.Safe.read_object_sep p lb;
        $member_again$
      done;
      assert false;
    with Yojson.End_of_object -> (
        (
          {
            $values$
          }
        $annot$)
      )
  )"_code;
  out.emit(record_reader,
           {{"fields",
             [&] {
               for (const auto& f : fields)
                 out.emit("let field_$name$ = ref ($default$) in"_code,
                          {{"name", f.ocaml_fname},
                           {"default", f.default_value ? std::string_view(*f.default_value)
                                                       : std::string_view("None")}});
             }},
            {"member", first_member},
            {"member_again", [&] { out.repeat(member, member_end, out.indent - member_indent); }},
            {"values",
             [&] {
               for (const auto& f : fields) {
                 if (f.default_value) {
                   out.emit("$name$ = !field_$name$;"_code, {{"name", f.ocaml_fname}});
                   continue;
                 }
                 out.emit(
                     "$name$ = (match !field_$name$ with Some x -> x | None -> "
                     "Ormelgen_runtime.Oj_run.missing_field p $quoted$);"_code,
                     {{"name", f.ocaml_fname}, {"quoted", ormel::quote(f.ocaml_fname)}});
               }
             }},
            {"annot", ox_emit::insert_annot(type_annot)}});
}

}  // namespace ormelgen_emit::oj_emit

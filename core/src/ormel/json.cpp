/*
 * Turns the "json" section of an annotation into typed settings, one reader per kind of node.
 * Readers fetch single fields through the annotation lookups, passing a parse function that
 * refuses bad texts and a default for a missing field. Record and sum readers also gather the
 * adapter settings, whose OCaml fields must agree with each other. The check for repeated JSON
 * names works apart from annotations, on names already resolved.
 */
#include "ormel/json.h"

#include <fmt/format.h>

#include "ormel/failure.h"
#include "ormel/int_of_string.h"
#include "ormel/quote.h"
#include "ormel/seen_names.h"

namespace ormel::json {

namespace {

const std::vector<std::string> json_section = {"json"};

std::optional<std::string> opt_text(const std::string& field_name, const ast::annot& a) {
  return annot::get_opt_field(annot::any_text, json_section, field_name, a);
}

ast::loc field_loc(const std::string& field_name, const ast::annot& a) {
  return annot::get_loc_exn(json_section, field_name, a);
}

// Gives the (normalize, restore) pair from either a module or two separate functions, and nothing
// when none of the three fields is set.
std::optional<std::pair<std::string, std::string>> get_ocaml_adapter(const ast::annot& a) {
  const auto module = opt_text("adapter.ocaml", a);
  const auto to_ocaml = opt_text("adapter.to_ocaml", a);
  const auto from_ocaml = opt_text("adapter.from_ocaml", a);
  if (module) {
    if (to_ocaml || from_ocaml) {
      ast::error_at(
          field_loc("adapter.ocaml", a),
          fmt::format("Cannot use {} field together with {} or {}", quote("adapter.ocaml"),
                      quote("adapter.to_ocaml"), quote("adapter.from_ocaml")));
    }
    // A module "M" yields "M.normalize" and "M.restore".
    return std::pair{*module + ".normalize", *module + ".restore"};
  }
  const auto missing_counterpart = [&](const std::string& given, const std::string& missing) {
    ast::error_at(field_loc(given, a), fmt::format("{} is used without required counterpart {}",
                                                   quote(given), quote(missing)));
  };
  if (to_ocaml && !from_ocaml) missing_counterpart("adapter.to_ocaml", "adapter.from_ocaml");
  if (from_ocaml && !to_ocaml) missing_counterpart("adapter.from_ocaml", "adapter.to_ocaml");
  // The checks above leave both functions or neither, so testing one is enough.
  if (!to_ocaml) return std::nullopt;
  // The parentheses keep a text such as "fun x -> x" a single expression wherever it is inserted.
  return std::pair{"(" + *to_ocaml + ")", "(" + *from_ocaml + ")"};
}

}  // namespace

std::optional<json_list> json_list_of_string(const std::string& s) {
  if (s == "array") return json_list::Array;
  if (s == "object") return json_list::Object;
  return std::nullopt;
}

// The precision stays unset here, because it comes from a separate field that get_json_float reads
// afterwards.
std::optional<json_float> json_float_of_string(const std::string& s) {
  if (s == "float") return Float{};
  if (s == "int") return Int{};
  return std::nullopt;
}

// The shared integer syntax applies, so "0x10" gives 16 and "1_0" gives 10.
std::optional<std::int64_t> json_precision_of_string(const std::string& s) {
  return int_of_string_opt(s);
}

// Most nodes, variants and fields carry no annotation: their defaults stand, found without a
// search.
json_list get_json_list(const ast::annot& a) {
  if (a.empty()) return json_list::Array;
  return annot::get_field(json_list_of_string, json_list::Array, json_section, "repr", a);
}

// The field "repr" also serves lists, but here it accepts only "float" and "int".
json_float get_json_float(const ast::annot& a) {
  if (a.empty()) return Float{};
  const json_float form = annot::get_field(json_float_of_string, Float{}, json_section, "repr", a);
  // The integer form never looks at "precision".
  if (std::holds_alternative<Int>(form)) return form;
  // Without a "precision" field the optional stays empty, which differs from a precision of 0.
  return Float{annot::get_opt_field(json_precision_of_string, json_section, "precision", a)};
}

std::string get_json_cons(std::string_view default_name, const ast::annot& a) {
  if (a.empty()) return std::string(default_name);
  return annot::get_field(annot::any_text, std::string(default_name), json_section, "name", a);
}

std::string get_json_fname(std::string_view default_name, const ast::annot& a) {
  if (a.empty()) return std::string(default_name);
  return annot::get_field(annot::any_text, std::string(default_name), json_section, "name", a);
}

// An empty result equals empty_adapter; the OCaml and Java sides are independent, so either may be
// set alone.
json_adapter get_json_adapter(const ast::annot& a) {
  json_adapter adapter;
  adapter.ocaml_adapter = get_ocaml_adapter(a);
  adapter.java_adapter = opt_text("adapter.java", a);
  return adapter;
}

json_record get_json_record(const ast::annot& a) {
  json_record record;
  if (a.empty()) return record;
  record.json_record_adapter = get_json_adapter(a);
  record.json_keep_nulls = annot::get_flag(json_section, "keep_nulls", a);
  return record;
}

json_sum get_json_sum(const ast::annot& a) {
  json_sum sum;
  if (a.empty()) return sum;
  sum.json_lowercase_tags = annot::get_flag(json_section, "lowercase_tags", a);
  sum.json_open_enum = annot::get_flag(json_section, "open_enum", a);
  sum.json_sum_adapter = get_json_adapter(a);
  return sum;
}

// Names are compared after defaults and annotations are applied, so a renamed item can clash with
// another's default name. Each loc must be non-null, as it is dereferenced for the error.
void check_unique_json_names(const std::vector<json_name_at>& names, std::string_view what) {
  seen_names seen(names.size());
  for (const auto& n : names) {
    // A true result from add means the name was there before: for a, b, a the failure is located
    // at the third item.
    if (!seen.add(n.name)) continue;
    throw Failure(ast::located(*n.loc, fmt::format("The JSON name {} is already used by another {}",
                                                   quote(n.name), what)));
  }
}

}  // namespace ormel::json

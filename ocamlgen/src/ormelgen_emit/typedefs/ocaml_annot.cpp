// Readers of the OCaml annotation sections and the small operations on the representation.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "ormel/json.h"
#include "ormelgen_emit/biniou/biniou.h"
#include "ormelgen_emit/typedefs/ocaml.h"

namespace ormelgen_emit::ocaml {

namespace {

using ormel::annot::annot_target;

const char* own_section(target t) {
  switch (t) {
    case target::Default:
      return "ocaml";
    case target::Biniou:
      return "ocaml_biniou";
    case target::Json:
      return "ocaml_json";
    case target::Validate:
      return "ocaml_validate";
    case target::Bucklescript:
      return "ocaml_bs";
  }
  detail::broken("target");
}

const char* functions_suffix(target t) {
  switch (t) {
    case target::Default:
      return "_t";
    case target::Biniou:
      return "_b";
    case target::Json:
      return "_j";
    case target::Validate:
      return "_v";
    case target::Bucklescript:
      return "_bs";
  }
  detail::broken("target");
}

std::vector<std::pair<annot_target, std::string>> ocaml_annot_fields() {
  return {
      {annot_target::Type_def, "attr"},    {annot_target::Type_def, "from"},
      {annot_target::Type_def, "module"},  {annot_target::Type_def, "predef"},
      {annot_target::Type_def, "t"},       {annot_target::Type_expr, "field_prefix"},
      {annot_target::Type_expr, "module"}, {annot_target::Type_expr, "repr"},
      {annot_target::Type_expr, "t"},      {annot_target::Type_expr, "unwrap"},
      {annot_target::Type_expr, "valid"},  {annot_target::Type_expr, "validator"},
      {annot_target::Type_expr, "wrap"},   {annot_target::Variant, "name"},
      {annot_target::Cell, "default"},     {annot_target::Field, "default"},
      {annot_target::Field, "mutable"},    {annot_target::Field, "name"},
      {annot_target::Field, "repr"},
  };
}

// One entry per section: the loader applies each entry on its own, so a section named twice
// must carry the union of its entries' fields.
ormel::annot::annot_schema join_sections(const ormel::annot::annot_schema& schema) {
  ormel::annot::annot_schema joined;
  for (const auto& [section, fields] : schema) {
    auto same = std::find_if(joined.begin(), joined.end(),
                             [&](const auto& entry) { return entry.first == section; });
    if (same == joined.end()) {
      joined.emplace_back(section, fields);
      continue;
    }
    for (const auto& f : fields) {
      if (std::find(same->second.begin(), same->second.end(), f) == same->second.end())
        same->second.push_back(f);
    }
  }
  return joined;
}

template <class T, std::size_t N>
std::optional<T> parse_enum(const std::array<std::pair<std::string_view, T>, N>& table,
                            const std::string& text) {
  for (const auto& [word, value] : table) {
    if (word == text) return value;
  }
  return std::nullopt;
}

// Most nodes and fields carry no annotation at all: their lookups find nothing without a search.
std::optional<std::string> string_field(target t, const char* field, const annot& a) {
  if (a.empty()) return std::nullopt;
  return ormel::annot::get_opt_field(ormel::annot::any_text, get_ocaml_type_path(t), field, a);
}

// The "repr" field read as one of a table's words.
template <class T, std::size_t N>
T repr_field(const std::array<std::pair<std::string_view, T>, N>& table, T default_value, target t,
             const annot& a) {
  if (a.empty()) return default_value;
  return ormel::annot::get_field([&](const std::string& s) { return parse_enum(table, s); },
                                 default_value, get_ocaml_type_path(t), "repr", a);
}

bool flag_field(target t, const char* field, const annot& a) {
  return !a.empty() && ormel::annot::get_flag(get_ocaml_type_path(t), field, a);
}

constexpr std::array<std::string_view, 56> keywords{
    "and",     "as",      "asr",         "assert",   "begin",   "class",     "constraint",
    "do",      "done",    "downto",      "else",     "end",     "exception", "external",
    "false",   "for",     "fun",         "function", "functor", "if",        "in",
    "include", "inherit", "initializer", "land",     "lazy",    "let",       "lor",
    "lsl",     "lsr",     "lxor",        "match",    "method",  "mod",       "module",
    "mutable", "new",     "nonrec",      "object",   "of",      "open",      "or",
    "private", "rec",     "sig",         "struct",   "then",    "to",        "true",
    "try",     "type",    "val",         "virtual",  "when",    "while",     "with"};
// Every field and definition name is looked up: in order, to be searched by first letter.
static_assert(std::ranges::is_sorted(keywords));

}  // namespace

const std::vector<std::string>& get_ocaml_type_path(target t) {
  // Read for every annotation lookup of every node: built once per target.
  static const auto paths = [] {
    std::array<std::vector<std::string>, 5> all;
    for (const auto each :
         {target::Default, target::Biniou, target::Json, target::Validate, target::Bucklescript}) {
      all[static_cast<std::size_t>(each)] =
          each == target::Default ? std::vector<std::string>{"ocaml"}
                                  : std::vector<std::string>{own_section(each), "ocaml"};
    }
    return all;
  }();
  return paths[static_cast<std::size_t>(t)];
}

ormel::annot::annot_schema annot_schema_of_target(target t) {
  ormel::annot::annot_schema schema;
  for (const auto& section : get_ocaml_type_path(t))
    schema.emplace_back(section, ocaml_annot_fields());
  ormel::annot::annot_schema extra;
  if (t == target::Biniou) extra = biniou::biniou_annot_schema();
  if (t == target::Json || t == target::Bucklescript) extra = ormel::json::json_annot_schema;
  schema.insert(schema.end(), extra.begin(), extra.end());
  return join_sections(schema);
}

ocaml_sum get_ocaml_sum(target t, const annot& a) {
  static constexpr std::array<std::pair<std::string_view, ocaml_sum>, 2> table{
      {{"classic", ocaml_sum::Classic}, {"poly", ocaml_sum::Poly}}};
  return repr_field(table, ocaml_sum::Poly, t, a);
}

ocaml_sum ocaml_sum_kind(target t, const ormel::ast::Sum& s) {
  return s.variants.empty() ? ocaml_sum::Classic : get_ocaml_sum(t, s.annot);
}

ocaml_record get_ocaml_record(target t, const annot& a) {
  static constexpr std::array<std::pair<std::string_view, ocaml_record>, 2> table{
      {{"record", ocaml_record::Record}, {"object", ocaml_record::Object}}};
  return repr_field(table, ocaml_record::Record, t, a);
}

std::string get_ocaml_field_prefix(target t, const annot& a) {
  return string_field(t, "field_prefix", a).value_or("");
}

ocaml_list get_ocaml_list(target t, const annot& a) {
  static constexpr std::array<std::pair<std::string_view, ocaml_list>, 2> table{
      {{"list", ocaml_list::List}, {"array", ocaml_list::Array}}};
  return repr_field(table, ocaml_list::List, t, a);
}

ocaml_int get_ocaml_int(target t, const annot& a) {
  static constexpr std::array<std::pair<std::string_view, ocaml_int>, 5> table{
      {{"int", ocaml_int::Int},
       {"char", ocaml_int::Char},
       {"int32", ocaml_int::Int32},
       {"int64", ocaml_int::Int64},
       {"float", ocaml_int::Float}}};
  return repr_field(table, ocaml_int::Int, t, a);
}

std::optional<std::string> get_ocaml_default(target t, const annot& a) {
  return string_field(t, "default", a);
}

std::string get_ocaml_cons(target t, std::string_view default_name, const annot& a) {
  return string_field(t, "name", a).value_or(std::string(default_name));
}

std::string get_ocaml_fname(target t, const std::string& prefix, std::string_view name,
                            const annot& a) {
  if (auto given = string_field(t, "name", a)) return std::move(*given);
  // Most records have no prefix: the name is then copied once, not joined to an empty one.
  if (prefix.empty()) return std::string(name);
  std::string joined = prefix;
  joined += name;
  return joined;
}

bool get_ocaml_mutable(target t, const annot& a) {
  return flag_field(t, "mutable", a);
}

bool get_ocaml_predef(target t, const annot& a) {
  return flag_field(t, "predef", a);
}

std::optional<ocaml_wrap> get_ocaml_wrap(const std::vector<std::string>& type_params, target t,
                                         const loc& l, const annot& a) {
  const auto module = string_field(t, "module", a);
  std::optional<std::string> t_text, wrap, unwrap;
  if (module) {
    t_text = type_application(type_vars(type_params), *module + ".t");
    wrap = *module + ".wrap";
    unwrap = *module + ".unwrap";
  }
  if (auto v = string_field(t, "t", a)) t_text = v;
  if (auto v = string_field(t, "wrap", a)) wrap = v;
  if (auto v = string_field(t, "unwrap", a)) unwrap = v;
  if (t_text && wrap && unwrap) return ocaml_wrap{*t_text, *wrap, *unwrap};
  if (!t_text && !wrap && !unwrap) return std::nullopt;
  error::error(l, "Incomplete annotation. Missing t, wrap or unwrap");
}

std::optional<std::tuple<std::string, std::string, std::string>> get_ocaml_module_and_t(
    target t, const std::string& default_name, const annot& a) {
  std::pair<std::string, std::string> modules;
  if (auto m = string_field(t, "module", a)) {
    modules = {*m, *m};
  } else if (auto f = string_field(t, "from", a)) {
    modules = {*f + "_t", *f + functions_suffix(t)};
  } else {
    return std::nullopt;
  }
  return std::make_tuple(modules.first, modules.second,
                         string_field(t, "t", a).value_or(default_name));
}

std::string ocaml_int_type(ocaml_int k) {
  switch (k) {
    case ocaml_int::Int:
      return "int";
    case ocaml_int::Char:
      return "Char.t";
    case ocaml_int::Int32:
      return "Int32.t";
    case ocaml_int::Int64:
      return "Int64.t";
    case ocaml_int::Float:
      return "float";
  }
  detail::broken("int kind");
}

std::string detail::implicit_int_default(ocaml_int k) {
  switch (k) {
    case ocaml_int::Int:
      return "0";
    case ocaml_int::Char:
      return std::string("'\0'", 3);
    case ocaml_int::Int32:
      return "0l";
    case ocaml_int::Int64:
      return "0L";
    case ocaml_int::Float:
      return "0.";
  }
  broken("int kind");
}

std::string ocaml_list_type(ocaml_list k) {
  return k == ocaml_list::List ? "list" : "Ormelgen_runtime.Util.ocaml_array";
}

std::string tick(ocaml_sum k) { return k == ocaml_sum::Classic ? "" : "`"; }

std::string dot(ocaml_record k) { return k == ocaml_record::Record ? "." : "#"; }

void obj_unimplemented(const loc& l, ocaml_record k) {
  if (k == ocaml_record::Object) error::error(l, "Sorry, OCaml objects are not supported");
}

bool is_ocaml_keyword(const std::string& word) {
  // Only the few keywords of the word's first letter are compared, each by length first.
  static constexpr auto after_letter = [] {
    std::array<std::uint8_t, 256> after{};  // the end of each byte's keywords in the table
    for (std::size_t i = 0; i < keywords.size(); ++i)
      after[static_cast<unsigned char>(keywords[i][0])] = static_cast<std::uint8_t>(i + 1);
    for (std::size_t c = 1; c < after.size(); ++c) after[c] = std::max(after[c], after[c - 1]);
    return after;
  }();
  if (word.empty()) return false;
  const auto letter = static_cast<unsigned char>(word[0]);
  const std::string_view w = word;
  for (std::size_t i = letter == 0 ? 0 : after_letter[letter - 1]; i < after_letter[letter]; ++i)
    if (keywords[i] == w) return true;
  return false;
}

std::string type_application(const std::vector<std::string>& args, const std::string& name) {
  if (args.empty()) return name;
  if (args.size() == 1) return args[0] + " " + name;
  return fmt::format("({}) {}", fmt::join(args, ", "), name);
}

std::vector<std::string> type_vars(const std::vector<std::string>& params) {
  std::vector<std::string> vars;
  vars.reserve(params.size());
  for (const auto& p : params) vars.push_back("'" + p);
  return vars;
}

const std::vector<std::string>& pp_conv_names(const pp_convs& p) {
  return std::visit([](const auto& c) -> const std::vector<std::string>& { return c.names; }, p);
}

bool operator==(const pp_convs& a, const pp_convs& b) {
  return a.index() == b.index() && pp_conv_names(a) == pp_conv_names(b);
}

}  // namespace ormelgen_emit::ocaml

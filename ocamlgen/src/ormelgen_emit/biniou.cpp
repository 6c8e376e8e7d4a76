/*
 * Translates the "repr" field of a node's "biniou" annotation section into enum values. The three
 * getters differ just in their word table and default and share read_repr for the lookup, while
 * the schema function lists the annotation fields this target knows and where they may stand.
 */
#include "ormelgen_emit/biniou.h"

#include <array>
#include <optional>
#include <string_view>

namespace ormelgen_emit::biniou {

namespace {

using ormel::annot::annot_target;

// The table size is deduced from the argument, so a new word needs just a row and the array's
// count. Words must match exactly, case included; an unknown one makes `parse` return none, which
// get_field receives along with the default.
template <class T, std::size_t N>
T read_repr(const std::array<std::pair<std::string_view, T>, N>& table, T default_value,
            const ormel::ast::annot& a) {
  auto parse = [&](const std::string& text) -> std::optional<T> {
    for (const auto& [word, value] : table) {
      if (word == text) return value;
    }
    return std::nullopt;
  };
  return ormel::annot::get_field(parse, default_value, {"biniou"}, "repr", a);
}

}  // namespace

// "repr" belongs to type expressions, the four OCaml fields to type definitions. A word read by
// the getters needs its field listed here.
ormel::annot::annot_schema biniou_annot_schema() {
  return {{"biniou", {{annot_target::Type_expr, "repr"}}},
          {"ocaml_biniou",
           {{annot_target::Type_def, "from"},
            {annot_target::Type_def, "module"},
            {annot_target::Type_def, "predef"},
            {annot_target::Type_def, "t"}}}};
}

// Svint is the default.
biniou_int get_biniou_int(const ormel::ast::annot& a) {
  static constexpr std::array<std::pair<std::string_view, biniou_int>, 6> table{
      {{"svint", biniou_int::Svint},
       {"uvint", biniou_int::Uvint},
       {"int8", biniou_int::Int8},
       {"int16", biniou_int::Int16},
       {"int32", biniou_int::Int32},
       {"int64", biniou_int::Int64}}};
  return read_repr(table, biniou_int::Svint, a);
}

biniou_float get_biniou_float(const ormel::ast::annot& a) {
  static constexpr std::array<std::pair<std::string_view, biniou_float>, 2> table{
      {{"float32", biniou_float::Float32}, {"float64", biniou_float::Float64}}};
  return read_repr(table, biniou_float::Float64, a);
}

biniou_list get_biniou_list(const ormel::ast::annot& a) {
  static constexpr std::array<std::pair<std::string_view, biniou_list>, 2> table{
      {{"array", biniou_list::Array}, {"table", biniou_list::Table}}};
  return read_repr(table, biniou_list::Array, a);
}

}  // namespace ormelgen_emit::biniou

/*
 * Reads Biniou representations from annotations and computes the tags that identify names in
 * Biniou data. The getters pass a word table and a default to read_repr; hash_name turns a name
 * into a signed 31-bit number, and string_of_hashtag packs such a number and a flag into four
 * bytes.
 */
#include "ormelgen_emit/biniou/biniou.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ormelgen_emit::biniou {

namespace {

using ormel::annot::annot_target;

// An unknown word makes `parse` return none; the comparison is exact, case included.
template <class T, std::size_t N>
T read_repr(const std::array<std::pair<std::string_view, T>, N>& table, T default_value,
            const ormel::ast::annot& a) {
  // Most nodes carry no annotation: no sections to name for the lookup.
  if (a.empty()) return default_value;
  auto parse = [&](const std::string& text) -> std::optional<T> {
    for (const auto& [word, value] : table) {
      if (word == text) return value;
    }
    return std::nullopt;
  };
  return ormel::annot::get_field(parse, default_value, {"biniou"}, "repr", a);
}

}  // namespace

ormel::annot::annot_schema biniou_annot_schema() {
  return {{"biniou", {{annot_target::Type_expr, "repr"}}},
          {"ocaml_biniou",
           {{annot_target::Type_def, "from"},
            {annot_target::Type_def, "module"},
            {annot_target::Type_def, "predef"},
            {annot_target::Type_def, "t"}}}};
}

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

// Without annotations this is Float64, and the table is not searched.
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

// "ab" gives 223 * 97 + 98 = 21729, and an empty name gives 0.
int hash_name(std::string_view name) {
  // Only the low 31 bits are kept, so arithmetic modulo 2^32 gives them exactly.
  std::uint32_t h = 0;
  // The bytes must be unsigned: a signed char above 127 would add a negative number and change the
  // hash.
  for (const unsigned char c : name) h = 223 * h + c;
  // Bit 30 is the sign of the 31-bit number: shift it into bit 31 and back.
  return static_cast<int>(h << 1) >> 1;
}

std::string string_of_hashtag(int hash, bool has_arg) {
  // In a negative hash bit 31 repeats the sign; clearing it frees the bit for the flag.
  std::uint32_t x = static_cast<std::uint32_t>(hash) & 0x7fffffff;
  if (has_arg) x |= 0x80000000;
  // 21729 is 0x54e1, so the bytes are 00 00 54 e1, or 80 00 54 e1 with an argument. The string has
  // length four even with zero bytes in it, so it must not be handled as a C string.
  return {static_cast<char>(x >> 24), static_cast<char>(x >> 16), static_cast<char>(x >> 8),
          static_cast<char>(x)};
}

}  // namespace ormelgen_emit::biniou

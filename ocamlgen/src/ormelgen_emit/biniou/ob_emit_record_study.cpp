/*
 * Writes the OCaml text that the record and table readers place around their field reads. The
 * constructor splits the fields into optional ones, which start from their default, and required
 * ones, which get a presence bit. The generated parts must run in the order init, set_bit,
 * check_bits, create_record: the record reads every reference, and the test is what keeps a
 * placeholder out of it.
 */
#include "ormelgen_emit/biniou/ob_emit_record_study.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <iterator>
#include <stdexcept>

#include "ormel/quote.h"

namespace ormelgen_emit::ob_emit {

namespace {

// Never read: the missing-field test runs before the record is built.
std::string_view placeholder(const ocaml_version& version) {
  // An unknown version gets the plain form, as does 4.2; 4.3 and 5.0 get the opaque one.
  const bool opaque =
      version && (version->first > 4 || (version->first == 4 && version->second >= 3));
  return opaque ? "Obj.magic (Sys.opaque_identity 0.0)" : "Obj.magic 0.0";
}

}  // namespace

// Holds a reference to fields and views of their names, so both must outlive the study.
record_study::record_study(const ocaml_version& version, const std::vector<field_info>& fields)
    : fields_(fields), placeholder_(placeholder(version)) {
  bit_of_field_.reserve(fields.size());
  required_names_.reserve(fields.size());
  for (const auto& f : fields) {
    // No presence bit guards an optional field, so its placeholder could reach the record.
    if (f.optional && !f.default_value)
      throw std::logic_error("Ob_emit.study_record: optional field without default");
    if (f.optional) {
      bit_of_field_.emplace_back();
      continue;
    }
    bit_of_field_.emplace_back(static_cast<int>(required_names_.size()));
    required_names_.push_back(f.field->name);
  }
}

void record_study::init(code_text& out) const {
  for (const auto& f : fields_)
    out.emit("let field_$name$ = ref ($value$) in"_code,
             {{"name", f.ocaml_fname},
              {"value", f.default_value ? std::string_view(*f.default_value) : placeholder_}});
  // Rounds up: 31 required fields need one word, 32 need two and none need none. An OCaml int has
  // 31 bits on 32-bit platforms.
  for (std::size_t k = 0; k < (required_names_.size() + 30) / 31; ++k)
    out.emit("let bits$k$ = ref 0 in"_code, {{"k", k}});
}

void record_study::set_bit(code_text& out, std::size_t position) const {
  const auto bit = bit_of_field_[position];
  if (!bit) return;
  char mask[12];
  const std::string_view m(mask, std::to_chars(mask, std::end(mask), 1 << (*bit % 31), 16).ptr);
  // Required field 33 has bit 2 of word 1, so its mask is 0x4.
  out.emit("bits$word$ := !bits$word$ lor 0x$mask$;"_code, {{"word", *bit / 31}, {"mask", m}});
}

std::string record_study::check_bits() const {
  const auto n = required_names_.size();
  if (n == 0) return {};
  const auto words = (n + 30) / 31;
  fmt::memory_buffer text;
  auto to = fmt::format_to(fmt::appender(text), FMT_COMPILE("if "));
  for (std::size_t k = 0; k < words; ++k) {
    // The last word takes the remainder: of 40 required fields, word 0 holds 31 and word 1 holds
    // 9, with mask 0x1ff.
    const auto bits = k + 1 < words ? 31 : n - 31 * k;
    const auto mask = bits == 31 ? 0x7fffffffU : (1U << bits) - 1;
    to = fmt::format_to(to, FMT_COMPILE("{}!bits{} <> 0x{:x}"), k ? " || " : "", k, mask);
  }
  to = fmt::format_to(to, FMT_COMPILE(" then Ormelgen_runtime.Ob_run.missing_fields [| "));
  for (std::size_t k = 0; k < words; ++k)
    to = fmt::format_to(to, FMT_COMPILE("{}!bits{}"), k ? "; " : "", k);
  to = fmt::format_to(to, FMT_COMPILE(" |] [| "));
  for (std::size_t j = 0; j < n; ++j)
    to = fmt::format_to(to, FMT_COMPILE("{}{}"), j ? "; " : "", ormel::quote(required_names_[j]));
  fmt::format_to(to, FMT_COMPILE(" |];"));
  return fmt::to_string(text);
}

void record_study::create_record(code_text& out) const {
  out.emit(R"(
    {
      $fields$
    }
  )"_code,
           {{"fields", [&] {
               for (const auto& f : fields_)
                 out.emit("$name$ = !field_$name$;"_code, {{"name", f.ocaml_fname}});
             }}});
}

}  // namespace ormelgen_emit::ob_emit

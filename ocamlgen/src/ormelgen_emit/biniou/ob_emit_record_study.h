// What the Biniou record and table readers share: a reference per field, presence bits for the
// required ones, the missing-field test and the record built from the references.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormelgen_emit/biniou/ob_emit.h"

namespace ormelgen_emit::ob_emit {

// What the readers of a record's fields share. Required field number j (counting required
// fields only) owns bit j mod 31 of presence word j / 31.
class record_study {
 public:
  record_study(const ocaml_version& version, const std::vector<field_info>& fields);

  // The reference of each field and the presence words.
  void init(code_text& out) const;
  void set_bit(code_text& out, std::size_t position) const;
  // The missing-field test, when a field is required: one line, or nothing.
  std::string check_bits() const;
  // The record built from the references.
  void create_record(code_text& out) const;

 private:
  const std::vector<field_info>& fields_;
  std::string_view placeholder_;
  std::vector<std::optional<int>> bit_of_field_;  // by position among all fields
  std::vector<std::string_view> required_names_;
};

}  // namespace ormelgen_emit::ob_emit

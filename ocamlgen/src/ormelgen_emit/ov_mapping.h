// The validation mapping: definition groups whose nodes carry the pair (own validator,
// shallow), where shallow means that nothing below the node can fail validation.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ormel/ast.h"
#include "ormelgen_emit/mapping.h"
#include "ormelgen_emit/ocaml.h"
#include "ormelgen_emit/ox_mapping.h"

namespace ormelgen_emit::ov_mapping {

// A validator's text or none, read as a std::optional<std::string>. Every node of the mapping
// holds one and almost none has a text: a shared pointer is less than half the size of an
// optional string.
class validator_text {
 public:
  validator_text() = default;
  validator_text(std::nullopt_t) {}
  validator_text(std::optional<std::string> text)
      : text_(text ? std::make_shared<const std::string>(std::move(*text)) : nullptr) {}
  template <class T>
    requires std::is_constructible_v<std::string, T>
  validator_text(T&& text) : text_(std::make_shared<const std::string>(std::forward<T>(text))) {}

  explicit operator bool() const { return text_ != nullptr; }
  bool has_value() const { return text_ != nullptr; }
  const std::string& operator*() const { return *text_; }
  const std::string* operator->() const { return text_.get(); }
  operator std::optional<std::string>() const {
    if (!text_) return std::nullopt;
    return *text_;
  }
  bool operator==(const validator_text& other) const {
    return text_ ? other.text_ && *text_ == *other.text_ : !other.text_;
  }

 private:
  std::shared_ptr<const std::string> text_;
};

struct validate_repr {
  validator_text validator;
  bool shallow = false;
};

// What a field, cell, variant or definition holds: whether nothing below its value can fail. A
// part has no validator of its own.
struct validate_part {
  bool shallow = false;
};

struct reprs {
  using ocaml = ocaml::repr::t;
  using target = validate_repr;
  using ocaml_parts = ox_mapping::ocaml_parts;
  using target_parts = mapping::parts<validate_part, validate_part, validate_part, validate_part>;
};

using vmapping = mapping::mapping<reprs>;
using vptr = mapping::ptr<reprs>;
using vdef = mapping::def<reprs>;
using vdef_group = mapping::def_group<reprs>;

std::vector<vdef_group> defs_of_ormel_modules(const ocaml::module_groups& groups);
// The same, taking the groups: each group's trees go once it is mapped.
std::vector<vdef_group> defs_of_ormel_modules(ocaml::module_groups&& groups);

}  // namespace ormelgen_emit::ov_mapping

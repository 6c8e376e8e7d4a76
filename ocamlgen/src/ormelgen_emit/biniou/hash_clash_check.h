// The Biniou hash-clash check: a reader tells record fields and variants apart by the hash of
// their schema names only, so two names of one record or one sum must not share a hash.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ormelgen_emit/biniou/ob_mapping.h"

namespace ormelgen_emit::xb_emit {

// A record field or variant name and where it is defined.
using name = std::pair<ormel::ast::loc, std::string>;
struct clash {
  name first, second;
};

// The check over definitions added a group at a time, so that each group's mapping can be
// dropped once added: it keeps the first clash of a record and the first of a sum, in the
// order of one walk of all definitions, and raises one of them when asked.
class hash_check {
 public:
  void add(const std::vector<ob_mapping::bdef>& defs);
  // Fails at the first record clash, else at the first sum clash.
  void raise_first() const;

 private:
  std::optional<clash> field_clash_, constructor_clash_;
};

}  // namespace ormelgen_emit::xb_emit

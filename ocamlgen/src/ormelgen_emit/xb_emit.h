// The Biniou hash-clash check: a reader tells record fields and variants apart by the hash of
// their schema names only, so two names of one record or one sum must not share a hash.
#pragma once

#include <vector>

#include "ormelgen_emit/ob_mapping.h"

namespace ormelgen_emit::xb_emit {

// Fails, naming both places, at the first record (then the first sum) that holds two names
// with equal hashes.
void check(const std::vector<ob_mapping::bdef_group>& groups);

}  // namespace ormelgen_emit::xb_emit

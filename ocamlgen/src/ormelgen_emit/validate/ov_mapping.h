// The validation mapping: definition groups whose nodes carry the pair (own validator,
// shallow), where shallow means that nothing below the node can fail validation.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ormel/ast.h"
#include "ormelgen_emit/common/mapping.h"
#include "ormelgen_emit/typedefs/ocaml.h"
#include "ormelgen_emit/common/ox_mapping.h"

namespace ormelgen_emit::ov_mapping {

// The node's own validator (almost no node has one) and whether it is shallow.
struct validate_repr {
  mapping::opt_box<std::string> validator;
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
// The same a group at a time: each group's definitions are handed to `take` as soon as they
// are mapped, in group order, so that one group's mapping is alive at a time.
using group_taker = std::function<void(bool is_rec, std::vector<vdef>&& defs)>;
void for_each_group(const ocaml::module_groups& groups, const group_taker& take);
// The same, taking the groups: each group's trees go once it is mapped.
void for_each_group(ocaml::module_groups&& groups, const group_taker& take);

}  // namespace ormelgen_emit::ov_mapping

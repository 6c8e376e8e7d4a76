// The JSON view of a schema, shared by -j and -bs: definition groups whose mapping nodes carry
// the OCaml representation and the JSON one (names, adapters, open enums, list and float forms).
#pragma once

// What each node becomes:
//   sum, record, tuple, list, option, nullable, wrap  ->  the like-named kind, both slots filled
//   unit, bool, int, float, string, abstract          ->  the like-named scalar kind
//   any other type name                               ->  Name, both slots empty (see deref)
//   type variable                                     ->  Tvar
//   `type t = abstract` with an OCaml module          ->  External; without one, no value
//   `_1 = abstract` that expansion made (abstract id) ->  Abstract, as abstract in place
// Expression-level OCaml annotations (names, defaults, wraps, reprs) are read from "ocaml_json"
// then "ocaml" whatever the target; only the definition-level ones ("predef", "module", "from",
// "t") follow the target, so that -bs reads "ocaml_bs" there.
//
// Refused, each with a located error: shared types; an open enum without exactly one
// string catch-all case; two variants of one sum, or two fields of one record, with the same
// JSON name (one of them could never be read back). Annotation errors of the lookups pass
// through; the first error in reading order wins.

#include <optional>
#include <vector>

#include "ormel/expand.h"
#include "ormel/json.h"
#include "ormel/json_null.h"
#include "ormelgen_emit/common/mapping.h"
#include "ormelgen_emit/common/ox_mapping.h"
#include "ormelgen_emit/typedefs/ocaml.h"

namespace ormelgen_emit::oj_mapping {

struct reprs {
  using ocaml = ocaml::repr::t;
  using target = ormel::json::json_repr;
  using ocaml_parts = ox_mapping::ocaml_parts;
  using target_parts = mapping::parts<ormel::json::repr::Field, ormel::json::repr::Cell,
                                      ormel::json::repr::Variant, ormel::json::repr::Def>;
};

using jmapping = mapping::mapping<reprs>;
using jptr = mapping::ptr<reprs>;
using jdef = mapping::def<reprs>;
using jdef_group = mapping::def_group<reprs>;

// Maps a schema's definition groups one at a time, each after the groups whose types it uses
// (the sort's order, or all definitions in one group): a field's JSON representation tells
// whether a null member is its value, which the types of those groups decide through `nulls`,
// the groups added to it as they are mapped (the rule that the nullable check built over the
// schema as written serves its expanded groups). Without a rule (for the interface, which
// writes no reader) no field's null is its value. `origins` names the definitions that
// expansion made (none among the definitions as written). The target must be Json or
// Bucklescript (std::invalid_argument otherwise).
class group_mapper {
 public:
  group_mapper(ocaml::target t, ormel::expand::type_origins origins,
               std::optional<ormel::json_null::nulls> nulls);

  // The definitions of one group, in item order; its nodes come from the heap, so that a
  // caller can drop each group's mapping once it is used.
  std::vector<jdef> operator()(const ormel::ast::module_body& items);

 private:
  ocaml::target t_;
  ormel::expand::type_origins origins_;
  std::optional<ormel::json_null::nulls> nulls_;
};

// One group per input group, in order, definitions in item order, as `group_mapper` maps them
// with a rule of their own (std::invalid_argument for another target, even for no groups).
std::vector<jdef_group> defs_of_ormel_modules(const ocaml::module_groups& groups, ocaml::target t,
                                              const ormel::expand::type_origins& origins);
// The same, taking the groups: each group's trees go once it is mapped.
std::vector<jdef_group> defs_of_ormel_modules(ocaml::module_groups&& groups, ocaml::target t,
                                              const ormel::expand::type_origins& origins);

}  // namespace ormelgen_emit::oj_mapping

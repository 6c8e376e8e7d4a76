// The Biniou mapping: definition groups whose nodes carry the OCaml representation of the
// Biniou target and the Biniou encoding of each node.
#pragma once

#include <string>
#include <vector>

#include "ormel/ast.h"
#include "ormel/expand.h"
#include "ormelgen_emit/biniou/biniou.h"
#include "ormelgen_emit/common/mapping.h"
#include "ormelgen_emit/typedefs/ocaml.h"
#include "ormelgen_emit/common/ox_mapping.h"

namespace ormelgen_emit::ob_mapping {

struct reprs {
  using ocaml = ocaml::repr::t;
  using target = biniou::repr::t;
  using ocaml_parts = ox_mapping::ocaml_parts;
  using target_parts = mapping::parts<biniou::repr::Field, biniou::repr::Cell,
                                      biniou::repr::Variant, biniou::repr::Def>;
};

using bmapping = mapping::mapping<reprs>;
using bptr = mapping::ptr<reprs>;
using bdef = mapping::def<reprs>;
using bdef_group = mapping::def_group<reprs>;

bptr mapping_of_expr(const ormel::ast::type_expr& e);
mapping::cell_mapping<reprs> mapping_of_cell(const ormel::ast::cell& c);
mapping::variant_mapping<reprs> mapping_of_variant(const ormel::ast::variant& v);
mapping::field_mapping<reprs> mapping_of_field(const std::string& prefix,
                                               const ormel::ast::field& f);

// `origins` names the definitions that expansion made (none among the definitions as written).
std::vector<bdef> defs_of_ormel_module(const ormel::ast::module_body& items,
                                       const ormel::expand::type_origins& origins);
std::vector<bdef_group> defs_of_ormel_modules(const ocaml::module_groups& groups,
                                              const ormel::expand::type_origins& origins);

}  // namespace ormelgen_emit::ob_mapping

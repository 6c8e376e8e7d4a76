// The validator emitter (-v and -validate): one validate_ function per definition, written
// from the validation mapping, with the interface declarations and the driver.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel/expand.h"
#include "ormelgen_emit/common/code_text.h"
#include "ormelgen_emit/common/ox_emit.h"
#include "ormelgen_emit/validate/ov_mapping.h"

namespace ormelgen_emit::ov_emit {

using ov_mapping::vdef;
using ov_mapping::vdef_group;
using ov_mapping::vmapping;

const ormel::annot::annot_schema& annot_schema();

std::string get_validator_name(const vmapping& node, bool paren = false);
std::string get_left_validator_name(const std::string& name,
                                    const std::vector<std::string>& params);
// Writes the validator of the node: an expression of a function of (path, x).
void write_validator(code_text& out, const vmapping& node);
// Whether that validator is a function expression (fun path x -> ...), which a recursive
// definition need not eta-expand.
bool writes_function(const vmapping& node);
// The type of a validator of values of `value_type`: a function of the path and the value.
std::string validator_type(std::string_view value_type);
// The type of validate_t: a validator per type parameter, then a validator of `value_type`.
std::string validate_function_type(const std::vector<std::string>& params,
                                   std::string_view value_type);
// Writes the definition's validate_ function; `value_type` is the type of the definition's
// values, for its polymorphic annotation.
void write_ocaml_validator(code_text& out, const ormel::expand::type_origins& origins, bool is_rec,
                           bool is_first, const vdef& d, const std::string& value_type);
// The validators of the expanded definitions, a group at a time, then the record creators
// (`ox_emit::write_groups`).
void make_ocaml_validate_impl(const ox_emit::settings& s, ox_emit::prepared<ov_mapping::reprs>& p);
// The interface of one group's definitions.
void make_ocaml_validate_intf(bool with_create, std::string& buffer,
                              const mapping::deref_fn<ov_mapping::reprs>& deref,
                              const std::vector<vdef>& defs);

void make_ocaml_files(const ox_emit::settings& s);

}  // namespace ormelgen_emit::ov_emit

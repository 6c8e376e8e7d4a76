// The Biniou annotation values read from the section "biniou", and the annotation schema
// that the Biniou target adds to its OCaml sections.
#pragma once

#include "ormel/annot.h"
#include "ormel/ast.h"

namespace ormelgen_emit::biniou {

enum class biniou_int { Svint, Uvint, Int8, Int16, Int32, Int64 };
enum class biniou_float { Float32, Float64 };
enum class biniou_list { Array, Table };

ormel::annot::annot_schema biniou_annot_schema();
biniou_float get_biniou_float(const ormel::ast::annot& a);
biniou_int get_biniou_int(const ormel::ast::annot& a);
biniou_list get_biniou_list(const ormel::ast::annot& a);

}  // namespace ormelgen_emit::biniou

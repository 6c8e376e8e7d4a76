// The Biniou annotation values read from the section "biniou", the annotation schema that the
// Biniou target adds to its OCaml sections, and the Biniou hash of field and variant names.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "ormel/annot.h"
#include "ormel/ast.h"

namespace ormelgen_emit::biniou {

enum class biniou_int { Svint, Uvint, Int8, Int16, Int32, Int64 };
enum class biniou_float { Float32, Float64 };
enum class biniou_list { Array, Table };

// An optional field is written without its option layer.
struct biniou_field {
  bool unwrapped = false;
};

// The Biniou representation of a mapping node (the target slot of the Biniou mapping).
namespace repr {
struct Unit {};
struct Bool {};
struct Int {
  biniou_int kind;
};
struct Float {
  biniou_float kind;
};
struct String {};
struct Sum {};
struct Record {};
struct Tuple {};
struct List {
  biniou_list kind;
};
struct Option {};
struct Nullable {};
struct Wrap {};
struct External {};
struct Cell {};
struct Field {
  biniou_field field;
};
struct Variant {};
struct Def {};
using t = std::variant<Unit, Bool, Int, Float, String, Sum, Record, Tuple, List, Option, Nullable,
                       Wrap, External, Cell, Field, Variant, Def>;
}  // namespace repr

ormel::annot::annot_schema biniou_annot_schema();
biniou_float get_biniou_float(const ormel::ast::annot& a);
biniou_int get_biniou_int(const ormel::ast::annot& a);
biniou_list get_biniou_list(const ormel::ast::annot& a);

// The hash that identifies a record field or a variant in Biniou data, as the format defines
// it: h = 223 * h + byte over the name's unsigned bytes, kept to 31 bits and read as a signed
// 31-bit number ("aaazaa" and "cctakw" both give -487137543).
int hash_name(std::string_view name);
// The four bytes that stand for the hash in the data: its 31 bits big-endian, the top bit set
// when a value follows (a variant's argument; always set before a record field's value).
std::string string_of_hashtag(int hash, bool has_arg);

}  // namespace ormelgen_emit::biniou

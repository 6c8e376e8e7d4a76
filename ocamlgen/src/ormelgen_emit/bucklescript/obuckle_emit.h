// The BuckleScript codec generator (-bs): decoders and encoders built from the combinators of
// the outside codec runtime Ormelgen_codec_runtime (Decode, Encode), their interface, the driver.
#pragma once

// Every generated codec is an expression over the runtime's combinators; for a record
//   type point = { x : int; ?label : string option }
// the encoder reads
//   Ormelgen_codec_runtime.Encode.make (fun (t : point) -> ( Encode.obj [
//     Encode.field (Encode.int) ~name:"x" t.x; Encode.field_o (Encode.string) ~name:"label" t.label
//     ] ))
// and the decoder builds the record from Decode.field and Decode.fieldOptional of the JSON value.
//
// Refused, each with a located error, because the OCaml that the combinators' shapes give would
// not compile: a list written as a JSON object whose key is a wrapped string with an OCaml wrap
// (the runtime reads keys as plain strings), and a variant whose argument is an inline record
// (such a record cannot be built or read outside its constructor).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ormel/expand.h"
#include "ormelgen_emit/common/code_text.h"
#include "ormelgen_emit/common/ox_emit.h"
#include "ormelgen_emit/json/oj_mapping.h"

namespace ormelgen_emit::obuckle_emit {

using oj_mapping::jdef;
using oj_mapping::jdef_group;
using oj_mapping::jmapping;
using oj_mapping::jptr;
using oj_mapping::reprs;
using field_info = ox_emit::json_field_info<reprs>;

// The settings of the code generators: dereferencing over the expanded definitions.
struct bs_settings {
  mapping::deref_fn<reprs> deref;
};

const ormel::annot::annot_schema& annot_schema();

// Shared by both halves.

// The value to decode or encode for a field: an optional field's type without its option layer.
jptr unwrap_f_value(const field_info& f, const bs_settings& p);
// The (key, value) mappings of a list written as a JSON object.
std::pair<jptr, jptr> get_assoc_type(const bs_settings& p, const ormel::ast::loc& l,
                                     const jptr& element);
// Fails for a variant whose argument is an inline record.
void check_variant_arg(const mapping::variant_mapping<reprs>& v);
// Fails for an optional field or one with a default whose null would be read back as another
// value: the codec runtime reads a null member as a missing one.
void check_null_read_back(const field_info& f, const bs_settings& p);
// The constructor prefix, the OCaml constructor and the JSON name of a variant.
std::string sum_tick(const mapping::Sum<reprs>& sum);
const std::string& ocaml_cons(const mapping::variant_mapping<reprs>& v);
const std::string& json_cons(const mapping::variant_mapping<reprs>& v);
// A JSON name as an OCaml string literal that both compilers read as the same text. bsc reads
// the bytes of "..." one character each, so the non-ASCII parts go in {js|...|js}, which it
// reads as UTF-8 (and native OCaml as the same bytes): the name Cafe with an acute e is written
// ("Caf" ^ {js|...|js}), the two bytes of the accented letter between the bars.
// A name that is not UTF-8 has no such text: a located error.
std::string json_name_literal(const ormel::ast::loc& l, std::string_view name);
// Fails for a sum without variants, whose type (type t = |) OCaml 4.06 lacks.
void check_not_empty(const mapping::Sum<reprs>& sum);
// Fails for a sum with <json open_enum>.
void check_not_open_enum(const ormel::json::json_sum& s);

// A codec of a node written at the writer's indentation, with the type of its values when given.
using codec_fn = void (*)(code_text& out, const std::optional<std::string>& type,
                          const bs_settings& p, const jmapping& x);

// The shapes both halves write alike, over the half's combinators and its codec of a node.
struct half {
  const char* prefix;  // of the generated functions: "read_" or "write_"
  // Of the half's combinators: "Ormelgen_codec_runtime.Decode.", which templates write before
  // a combinator's name.
  std::string_view module;
  codec_fn codec;
};
// <combinator> ( <codec of the element> )
void unary(code_text& out, const half& h, std::string_view combinator, const bs_settings& p,
           const jmapping& elt);
// tupleN ( <codec of the first cell> ) ... ( <codec of the last cell> )
void tuple(code_text& out, const half& h, const bs_settings& p, const mapping::Tuple<reprs>& t);
// The codec of a scalar, a type variable or an application: its name, or for an application
// with a composite argument the function followed by the argument codecs, that one in place.
void leaf(code_text& out, const half& h, const bs_settings& p, const jmapping& x);
// The codec, in place of a value with an adapter: <adapter> <function> ( <codec> ).
template <class Write>
void with_adapter(code_text& out, const half& h, const std::optional<std::string>& adapter,
                  const Write& write) {
  if (!adapter) return write();
  out.emit(R"(
    $module$adapter $adapter$ (
      $codec$
    )
  )"_code,
           {{"module", h.module}, {"adapter", *adapter}, {"codec", write}});
}
// The type of a half's function for a definition with these parameters and value type, each
// parameter's variable `quote` and its name: "'a Decode.t -> 'a t Decode.t"; with no
// parameters " t Decode.t".
std::string codec_type(const half& h, const std::vector<std::string>& params,
                       std::string_view quote, std::string_view type);
extern const half decoders;
extern const half encoders;

// Decoders.

// read_t read__a read__b for the definition t with parameters a and b.
std::string get_left_reader_name(const std::string& name, const std::vector<std::string>& params);
void write_reader(code_text& out, const std::optional<std::string>& type, const bs_settings& p,
                  const jmapping& x);
// The declarations of one definition's reader and writer (and record creator when asked).
void make_ocaml_bs_intf(std::string& buffer, bool with_create,
                        const mapping::deref_fn<reprs>& deref, const jdef& d);

// Encoders.

std::string get_left_writer_name(const std::string& name, const std::vector<std::string>& params);
void write_writer(code_text& out, const std::optional<std::string>& type, const bs_settings& p,
                  const jmapping& x);

// The driver.

void make_ocaml_files(const ox_emit::settings& s);

}  // namespace ormelgen_emit::obuckle_emit

// The Biniou emitter (-t, -b and the default legacy mode): the type definitions of a schema
// and, beside them, its Biniou writers and readers, written as text from the Biniou mapping.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ormel/annot.h"
#include "ormel/expand.h"
#include "ormelgen_emit/biniou/ob_mapping.h"
#include "ormelgen_emit/common/code_text.h"
#include "ormelgen_emit/common/ox_emit.h"

namespace ormelgen_emit::ob_emit {

using ob_mapping::bdef;
using ob_mapping::bdef_group;
using ob_mapping::bmapping;
using ob_mapping::reprs;
using deref_fn = mapping::deref_fn<reprs>;
using ocaml_version = std::optional<std::pair<int, int>>;

const ormel::annot::annot_schema& annot_schema();

// What the code of the expanded definitions is written with: their names resolved, and the type
// constructor that each name made by expansion comes from.
struct context {
  const deref_fn& deref;
  const ormel::expand::type_origins& origins;
};
// The OCaml type of a node, with names made by expansion written as their constructor applied
// to wildcards, as type annotations in generated code need it.
std::string type_text(const context& c, const bmapping& m);

// Names (ob_emit_names.cpp). A node's Biniou tag and the writer or reader of
// a leaf (a scalar, a named or external type, a type variable) are formatted in place, where
// the code that uses them is written: fmt::format("{}", reader_name{m, true}).
struct biniou_tag {
  const bmapping& m;
};
struct writer_name {
  const bmapping& m;
  bool tagged;
  bool paren = false;
};
struct reader_name {
  const bmapping& m;
  bool tagged;
  bool paren = false;
};
fmt::appender format_name(fmt::appender out, const biniou_tag& t);
fmt::appender format_name(fmt::appender out, const writer_name& n);
fmt::appender format_name(fmt::appender out, const reader_name& n);
std::string get_biniou_tag(const bmapping& m);
// A leaf's writer or reader alone on a line.
void write_leaf(code_text& out, const writer_name& n);
void write_leaf(code_text& out, const reader_name& n);
// The types of the functions that a writer (or a reader) takes for each type parameter, one
// piece each: "Bi_io.node_tag ->", "(Bi_outbuf.t -> 'a -> unit) ->", ...
std::vector<std::string> param_types(const std::vector<std::string>& params, bool writer);
std::string get_left_writer_name(bool tagged, const std::string& name,
                                 const std::vector<std::string>& params);
std::string get_left_to_string_name(const std::string& name,
                                    const std::vector<std::string>& params);
std::string get_left_reader_name(bool tagged, const std::string& name,
                                 const std::vector<std::string>& params);
std::string get_left_of_string_name(const std::string& name,
                                    const std::vector<std::string>& params);

// What record writers and readers need of one field.
struct field_info {
  const mapping::field_mapping<reprs>* field;
  std::string ocaml_fname;
  std::optional<std::string> default_value;
  bool optional;
  bool unwrapped;
};
std::vector<field_info> get_fields(const deref_fn& deref,
                                   const std::vector<mapping::field_mapping<reprs>>& fields);

// The interface (ob_emit_intf.cpp): the writers and readers of a group's definitions, each with
// its record creator when `with_create` (`deref` resolves the names its fields use).
void make_ocaml_biniou_intf(bool with_create, std::string& buffer, const deref_fn& deref,
                            const std::vector<bdef>& defs);

// Writers (ob_emit_writer.cpp): an expression of type Bi_outbuf.t -> value -> unit; true when
// it is a function expression (fun ob x -> ...).
bool write_writer(code_text& out, const context& c, bool tagged, const bmapping& m);

// Record readers (ob_emit_record_reader.cpp): what follows the record tag.
void write_record_reader(code_text& out, const context& c, const ocaml_version& version,
                         const std::optional<std::string>& type_annot,
                         const std::vector<mapping::field_mapping<reprs>>& fields);

// Table readers (ob_emit_table_reader.cpp): what follows the table tag, a list or array of
// records stored column by column.
void write_table_reader(code_text& out, const context& c, const ocaml_version& version,
                        const ormel::ast::loc& l, ocaml::ocaml_list kind,
                        const ob_mapping::bptr& elt);

// Reader dispatch (ob_emit_reader.cpp): a tagged reader (a function of the input buffer) or an
// untagged-reader selector (a function of the tag read elsewhere); true when it is a function
// expression.
bool write_reader(code_text& out, const context& c, bool tagged, const ocaml_version& version,
                  const std::optional<std::string>& type_annot, const bmapping& m);
// The untagged and the tagged reader of a whole definition, each in its own text, as bodies of
// its two functions. The code under the tag test, most of a record's, is made once for both,
// in `body` (emptied first: its room is reused), and written under each reader's tag test.
struct readers {
  bool untagged_lambda, tagged_lambda;  // whether each is a function expression
};
readers write_readers(code_text& untagged, code_text& tagged, code_text& body, const context& c,
                      const ocaml_version& version, const std::optional<std::string>& type_annot,
                      const bmapping& m);

void make_ocaml_files(const ox_emit::settings& s);

}  // namespace ormelgen_emit::ob_emit

namespace ormelgen_emit::ob_emit::detail {

template <class Name>
struct name_formatter {
  constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
  fmt::appender format(const Name& n, fmt::format_context& ctx) const {
    return format_name(ctx.out(), n);
  }
};

}  // namespace ormelgen_emit::ob_emit::detail

template <>
struct fmt::formatter<ormelgen_emit::ob_emit::biniou_tag>
    : ormelgen_emit::ob_emit::detail::name_formatter<ormelgen_emit::ob_emit::biniou_tag> {};
template <>
struct fmt::formatter<ormelgen_emit::ob_emit::writer_name>
    : ormelgen_emit::ob_emit::detail::name_formatter<ormelgen_emit::ob_emit::writer_name> {};
template <>
struct fmt::formatter<ormelgen_emit::ob_emit::reader_name>
    : ormelgen_emit::ob_emit::detail::name_formatter<ormelgen_emit::ob_emit::reader_name> {};

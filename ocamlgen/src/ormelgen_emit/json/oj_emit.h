// JSON serializer generator (-j and the legacy -json): OCaml writers and readers over Yojson's
// lexer and Buffer.t, written as code text from the JSON mapping, with the interface text.
#pragma once

// The module is split by construct: names (oj_emit_names.cpp), the interface (oj_emit_intf.cpp),
// writers
// (oj_emit_writer.cpp), readers of every kind but records and tuples (oj_emit_reader.cpp),
// record readers (oj_emit_record_reader.cpp), tuple readers (oj_emit_tuple_reader.cpp) and the
// entry point (oj_emit.cpp). A writer expression takes the buffer ob and the value x; a reader
// expression takes the lexer state p and the lexing buffer lb; generated code applies either
// as "(" expression ")" followed by its arguments.

#include <fmt/compile.h>
#include <fmt/format.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ormel/expand.h"
#include "ormelgen_emit/common/code_text.h"
#include "ormelgen_emit/common/ox_emit.h"
#include "ormelgen_emit/json/oj_mapping.h"
#include "ormelgen_emit/string_match/string_match.h"

namespace ormelgen_emit::oj_emit {

using oj_mapping::jdef;
using oj_mapping::jdef_group;
using oj_mapping::jmapping;
using oj_mapping::reprs;

// What every writer and reader generator is given.
struct json_settings {
  mapping::deref_fn<reprs> deref;  // over the expanded definitions
  bool std_json = false;
  std::optional<std::string> unknown_field_handler_expr;
  bool force_defaults = false;
  std::optional<std::string> preprocess_input;
  // The record readers' member-name matchers, shared by the readers of one output.
  std::shared_ptr<string_match::recent_matchers> matchers =
      std::make_shared<string_match::recent_matchers>(
          string_match::options{.exit_with = string_match::Expr{}});
};

const ormel::annot::annot_schema& annot_schema();

// The representation that the JSON mapping builds for the node; anything else is a broken
// invariant.
template <class Repr, class Variant>
const Repr& repr_of(const Variant& r, const char* what) {
  const auto* found = mapping::get_if<Repr>(&r);
  if (!found) throw std::logic_error(std::string("Oj_emit: unexpected representation of ") + what);
  return *found;
}

// `Ormelgen_runtime.Oj_run.<function> (`, the code that `arg` writes, then `)`.
template <class Arg>
void write_run_call(code_text& out, std::string_view function, const Arg& arg) {
  out.emit(R"(
    Ormelgen_runtime.Oj_run.$function$ (
      $arg$
    )
  )"_code,
           {{"function", function}, {"arg", arg}});
}

// The code in place of a value with an adapter (its OCaml function, when given):
// Ormelgen_runtime.Oj_run.<wrapper> <adapter> ( <code> ). `write` writes the code and returns
// whether it is a function expression; with an adapter it is not.
template <class Write>
bool with_adapter(code_text& out, std::string_view wrapper, const std::string* adapter,
                  const Write& write) {
  if (!adapter) return write();
  write_run_call(out, fmt::format(FMT_COMPILE("{} {}"), wrapper, *adapter), [&] { write(); });
  return false;
}

// Names (oj_emit_names.cpp): a type's functions are write_ and read_ followed by its name; a
// type variable's are write__a and read__a.
std::string get_writer_name(const json_settings& p, const jmapping& x, bool paren = false);
std::string get_reader_name(const jmapping& x, bool paren = false);
std::string get_left_writer_name(const std::string& name, const std::vector<std::string>& params);
std::string get_left_to_string_name(const std::string& name,
                                    const std::vector<std::string>& params);
std::string get_left_reader_name(const std::string& name, const std::vector<std::string>& params);
std::string get_left_of_string_name(const std::string& name,
                                    const std::vector<std::string>& params);
// Whether the node is named by get_writer_name / get_reader_name: a scalar, a type variable, or
// a type applied to such nodes only.
bool is_simple(const jmapping& x);
// The code of a name, an external type or a type variable: its name (`name_of`) when simple; a
// type applied to arguments of which some are composite (an external type given a tuple, say),
// the head, then each argument named when simple, else its code (`write`) in parentheses.
void write_named(code_text& out, const jmapping& x, std::string_view prefix,
                 const std::function<std::string(const jmapping&, bool paren)>& name_of,
                 const std::function<void(const jmapping&)>& write);
// A list's code: Ormelgen_runtime.Oj_run.<prefix>list (or array) applied to the element's code,
// or, for an association list, <prefix>assoc_list to the key's then the value's.
void write_list_code(code_text& out, const json_settings& p, const mapping::List<reprs>& l,
                     std::string_view prefix, const std::function<void(const jmapping&)>& write);
// The name as JSON text (quotes and JSON escapes), to be embedded in an OCaml literal.
std::string make_json_string(const std::string& s);

// The interface (oj_emit_intf.cpp): each exported definition's functions and, when
// `with_create`, its record creator (`deref` resolves the names its fields use).
void make_ocaml_json_intf(bool with_create, const mapping::deref_fn<reprs>& deref,
                          std::string& buffer, const std::vector<jdef_group>& groups);

// Writers (oj_emit_writer.cpp): the expression at the writer's indentation; true when it is a
// function expression (fun ob x -> ...). The type constraint is used by the record and sum
// cases only.
bool write_writer(code_text& out, const json_settings& p, const jmapping& x,
                  const std::optional<std::string>& type_constraint = std::nullopt);
// The mapping of the value that a field's JSON holds: an optional field's without its option.
mapping::ptr<reprs> unwrap_f_value(const json_settings& p,
                                   const ox_emit::json_field_info<reprs>& field);

// Readers (oj_emit_reader.cpp, oj_emit_record_reader.cpp, oj_emit_tuple_reader.cpp): the
// expression at the writer's indentation; true when it is a function expression
// (fun p lb -> ...). Values built by sums and records are annotated with type_annot when given.
bool write_reader(code_text& out, const json_settings& p,
                  const std::optional<std::string>& type_annot, const jmapping& x);
// The bodies of `fun p lb -> ...` for records and tuples.
void write_record_reader(code_text& out, const json_settings& p,
                         const std::optional<std::string>& type_annot, const ormel::ast::loc& l,
                         const std::vector<mapping::field_mapping<reprs>>& fields,
                         const ormel::json::json_record& record);
void write_tuple_reader(code_text& out, const json_settings& p,
                        const std::vector<mapping::cell_mapping<reprs>>& cells);

// Entry point (oj_emit.cpp): the 13 common settings and the three that only JSON output reads.
void make_ocaml_files(const ox_emit::settings& s, bool std_json,
                      const std::optional<std::string>& unknown_field_handler_expr,
                      const std::optional<std::string>& preprocess_input);

// Writes the interface's functions of mapped groups, dereferencing names through `deref`.
using intf_writer =
    std::function<void(std::string& buffer, bool with_create, const mapping::deref_fn<reprs>& deref,
                       const std::vector<jdef_group>& groups)>;
// The interface's functions of a JSON-like target (Json or Bucklescript), from the definitions
// as written, whose mapping is dropped before the expanded definitions are mapped: the two
// mappings are never alive together.
void interface_functions(const ox_emit::settings& s, const ocaml::module_groups& groups,
                         ocaml::target t, ox_emit::text_ahead& text, const intf_writer& write);

}  // namespace ormelgen_emit::oj_emit

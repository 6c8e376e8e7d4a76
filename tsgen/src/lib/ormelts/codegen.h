// The TypeScript generator: turns one schema file into one self-contained TypeScript module
// with type definitions, JSON readers and writers and the embedded support library.
#pragma once

#include <fmt/format.h>

#include <concepts>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ormel/ast.h"
#include "ormel/json_null.h"
#include "ormel/seen_names.h"
#include "ormel/unique_name.h"
#include "ormelts/indent.h"

namespace ormelts::codegen {

namespace ast = ormel::ast;

// Writes the TypeScript module of the schema at `path` into the current directory. Throws
// the loader's and the generator's errors (ormel::Failure, ast::Ormel_error) and system
// errors of reading and writing; the file is replaced only once its whole text was made.
void run_file(const std::string& path);

// The functions below are the generator's own, open to its tests.

// --- Text

// A piece of text that appends itself, such as the reader of a type expression: nested pieces
// then copy nothing, where returning strings would copy the whole text below each level of
// nesting once per level (quadratic in the depth of nested tuples).
template <typename T>
concept appends_itself = std::invocable<const T&, std::string&>;

// The text of a fixed word or name; a string literal's size is known without reading it.
template <typename Piece>
std::string_view text_of(const Piece& piece) {
  if constexpr (std::is_array_v<Piece>) {
    return {piece, std::extent_v<Piece> - 1};
  } else {
    return std::string_view(piece);
  }
}

// Appends the pieces in their order: fixed words, names, counts and pieces that append
// themselves, which run (and may fail) in that order.
template <typename... Pieces>
void append(std::string& out, const Pieces&... pieces) {
  const auto one = [&out]<typename Piece>(const Piece& piece) {
    if constexpr (appends_itself<Piece>) {
      piece(out);
    } else if constexpr (std::is_integral_v<Piece>) {
      const fmt::format_int digits(piece);
      out.append(digits.data(), digits.size());
    } else {
      out.append(text_of(piece));
    }
  };
  (one(pieces), ...);
}

// The size of a piece when it is known before it is appended.
template <typename Piece>
std::size_t known_size(const Piece& piece) {
  if constexpr (appends_itself<Piece> || std::is_integral_v<Piece>) {
    return 0;
  } else {
    return text_of(piece).size();
  }
}

// The pieces as one string, sized once in most cases. A text whose fixed words and names
// outgrow the string's inline room takes a block anyway, made large enough for them and a
// usual reader or type in each piece that appends itself; a shorter one stays inline.
template <typename... Pieces>
std::string concat(const Pieces&... pieces) {
  std::string out;
  const std::size_t known = (known_size(pieces) + ... + 0);
  constexpr std::size_t unknown = (std::size_t{appends_itself<Pieces>} + ... + 0);
  out.reserve(known > out.capacity() ? known + 48 * unknown : known);
  append(out, pieces...);
  return out;
}

// --- Naming and type translation

// The naming context of one input file: translation through the file's name translator, and
// which of the file's types can be null once its definitions are known (a null member of a
// field of such a type is its value), which the readers of records need.
struct env {
  std::function<std::string(const std::string&)> translate_variable;
  const ormel::json_null::nulls* nulls = nullptr;
  // The names of the definitions that use themselves, directly or through others.
  const std::set<std::string, std::less<>>* recursive = nullptr;
};

env init_env(ormel::unique_name::t& translator);
// The reserved words, reserved prefixes and safe prefix of a fresh translator for one file.
ormel::unique_name::t make_translator();

// foo_bar -> FooBar, _foo__bar -> FooBar, x_1_y -> X1Y, 9lives -> 9lives.
std::string to_camel_case(std::string_view name);
struct camel_case {
  std::string_view name;
  void operator()(std::string& out) const;
};
std::string trans(ormel::unique_name::t& translator, const std::string& name);
std::string type_name(const env& e, const std::string& name);
// Reader and writer names are never translated.
std::string reader_name(const env& e, const std::string& name);
std::string writer_name(const env& e, const std::string& name);

// The content of a string literal between quotes `q` holding `text`, on one line and in UTF-8:
// line terminators and other control characters but the tab are escaped, and so is a byte
// that is no UTF-8 (as \xNN).
enum class quote { Single, Double };
std::string escape_string_content(quote q, std::string_view text);
std::string single_esc(std::string_view text);
std::string double_esc(std::string_view text);
// The text escaped for a literal between single quotes, appended in place.
struct single_escaped {
  std::string_view text;
  void operator()(std::string& out) const;
};
// The kind literal of a sum case: 'Name', escaped.
std::string string_of_case_name(std::string_view name);
// Schema names may hold quotes (foo') and camel case may leave nothing or a leading digit.
bool is_ts_identifier(std::string_view name);

// How a list type is shown in TypeScript and in JSON.
struct Array_list {};  // array in both
struct Array_dict {    // Map in TypeScript, array of pairs in JSON
  ast::type_ptr key, value;
};
struct Object_dict {  // Map with string keys in TypeScript, object in JSON
  ast::type_ptr value;
};
struct Object_list {  // array of [string, value] pairs in TypeScript, object in JSON
  ast::type_ptr value;
};
using list_kind = std::variant<Array_list, Array_dict, Object_dict, Object_list>;

list_kind assoc_kind(const ast::loc& l, const ast::type_expr& element, const ast::annot& a);

// Looks through wraps at the top; refuses shared types and type variables there.
ast::type_ptr unwrap(const ast::type_ptr& e);
std::string type_name_of_expr(const env& e, const ast::type_expr& t);
// The TypeScript type of a type expression, appended in place.
struct type_of {
  const env& e;
  const ast::type_expr& t;
  void operator()(std::string& out) const;
};
// The TypeScript type of a tuple, such as [Int, string[]], appended in place.
struct tuple_type {
  const env& e;
  const ast::shared_array<ast::cell>& cells;
  void operator()(std::string& out) const;
};

// The implicit default of a field with default, by its type; none when there is no obvious one.
std::optional<std::string> get_default_default(const ast::type_expr& t);
std::optional<std::string> get_ts_default(const ast::type_expr& t, const ast::annot& field_annot);
// The value type of a field: the inner type of an optional field's option.
ast::type_ptr unwrap_field_type(const ast::loc& l, std::string_view field_name,
                                ast::field_kind kind, const ast::type_ptr& t);

[[noreturn]] void not_implemented(const ast::loc& l, const std::string& what);

// --- Type definitions

// The cases of a sum and the plain fields of a record, as written in the schema: inherit
// clauses were resolved by the loader.
std::vector<std::reference_wrapper<const ast::Variant>> flatten_variants(
    const ast::shared_array<ast::variant>& variants);
std::vector<std::reference_wrapper<const ast::Field>> record_fields(
    const ast::shared_array<ast::field>& fields);
// The TypeScript property of a record field: its name through the translator. Refused when
// TypeScript cannot declare it.
std::string member_name(ormel::unique_name::t& translator, const ast::Field& f);
// The JSON member of a record field. JSON names, of fields and of cases, are refused when they
// are not UTF-8.
std::string json_member_name(const ast::Field& f);
std::string json_case_name(const ast::Variant& c);

// Refuses definitions whose TypeScript would merge two values or would not compile: a nullable
// whose element can be null in JSON, a nullable option (None and null are one value), a
// definition that is an option or nullable of itself. Returns the null rule of the definitions,
// which the check of nullables built.
ormel::json_null::nulls refuse_lossy_types(const ast::module_body& items);
// Fixes every definition's TypeScript name before any other name is translated.
void reserve_good_type_names(ormel::unique_name::t& translator, const ast::module_body& items);
indent::t make_type_def(const env& e, ormel::unique_name::t& translator, const ast::type_def& def);

// --- Reader and writer expressions: one-line TypeScript expressions denoting functions of
// (x, context).

std::string json_reader(const env& e, const ast::type_expr& t);
std::string json_writer(const env& e, const ast::type_expr& t);
// The same expressions, appended in place.
struct reader_of {
  const env& e;
  const ast::type_expr& t;
  void operator()(std::string& out) const;
};
struct writer_of {
  const env& e;
  const ast::type_expr& t;
  void operator()(std::string& out) const;
};

// --- Bodies of the reader and writer of a definition (records, sums, and the rest)

// A record field as both functions name it: its TypeScript member and its JSON name.
struct named_field {
  const ast::Field& field;
  std::string member, json;
};
// What the writer and the reader of a definition both name, found once for both: the type name
// escaped for a literal and, for a record, its plain fields and the name of the constructor
// that its reader calls.
struct root_names {
  std::string type;
  std::vector<named_field> fields;
  std::string constructor;
};
// Refuses two fields with one JSON name. The members are only translated: make_type_def has
// refused those that TypeScript cannot hold.
root_names name_root(ormel::unique_name::t& translator, const std::string& ts_type_name,
                     const ast::type_expr& t);

// The module-level constructor of the records that a record's reader returns, from the
// members' values; nothing for other kinds.
std::vector<indent::t> record_constructor(std::string_view ts_type_name,
                                          const root_names& names, const ast::type_expr& t);
std::vector<indent::t> read_root_expr(const env& e, const root_names& names,
                                      const ast::type_expr& t);
std::vector<indent::t> write_root_expr(const env& e, const root_names& names,
                                       const ast::type_expr& t);
std::vector<indent::t> read_case(const env& e, const ast::Variant& c);
indent::t write_case(const env& e, const ast::Variant& c);

// --- Reader and writer functions of a definition: the writer, an empty line, a record's
// constructor and an empty line, the reader.

indent::t make_functions(const env& e, ormel::unique_name::t& translator, const ast::type_def& def);

// --- The support library that ends every output file.

extern const std::string_view runtime_library_text;

// The header comment naming the input's base name, escaped as in a literal between single quotes.
std::string runtime_start(const std::string& source_name);
// The output file name: base name without ".ormel", ".ts" added, lower-cased.
std::string output_path(const std::string& input_path);
// The nodes of a whole output file, with the empty lines between them, handed to `print` in
// order as they are made: one definition's nodes are kept at a time, never the whole file's.
void make_file(const env& e, ormel::unique_name::t& translator, const std::string& source_name,
               const ast::module_body& items, const std::function<void(const indent::t&)>& print);

}  // namespace ormelts::codegen

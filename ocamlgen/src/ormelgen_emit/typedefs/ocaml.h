// The OCaml side of every target: annotation sections and readers, the OCaml representation
// of mapping nodes, OCaml type expressions and the printer of OCaml type definitions.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "easy_format/easy_format.h"
#include "ormel/annot.h"
#include "ormel/ast.h"
#include "ormel/doc_types.h"
#include "ormelgen_emit/common/error.h"
#include "ormelgen_emit/common/mapping.h"

namespace ormelgen_emit::ocaml {

using ormel::ast::annot;
using ormel::ast::loc;
using doc_opt = std::optional<ormel::doc_types::doc>;

enum class target { Default, Biniou, Json, Validate, Bucklescript };

enum class ocaml_int { Int, Char, Int32, Int64, Float };
enum class ocaml_sum { Classic, Poly };
enum class ocaml_record { Record, Object };
enum class ocaml_list { List, Array };

struct ocaml_wrap {
  std::string t, wrap, unwrap;
  bool operator==(const ocaml_wrap&) const = default;
};
// A default and a doc are held boxed: every field, variant and definition of a mapping has
// room for them, and few have either.
using doc_box = mapping::opt_box<ormel::doc_types::doc>;
// The flag comes last: a field mapping puts its own small members in the padding after it.
struct ocaml_field {
  mapping::opt_box<std::string> default_;
  std::string fname;  // empty for a tuple cell
  doc_box doc;
  bool mutable_ = false;
};
struct ocaml_variant {
  std::string cons;
  doc_box doc;
};
struct ocaml_def {
  bool predef = false;
  doc_box doc;
};

// The OCaml representation of a mapping node.
namespace repr {
struct Unit {};
struct Bool {};
struct Int {
  ocaml_int kind;
};
struct Float {};
struct String {};
struct Abstract {};
struct Sum {
  ocaml_sum kind;
};
struct Record {
  ocaml_record kind;
};
struct Tuple {};
struct List {
  ocaml_list kind;
};
struct Option {};
struct Nullable {};
struct Wrap {
  std::optional<ocaml_wrap> wrap;
};
struct External {
  std::string types_module, functions_module, type_name;
};
struct Cell {
  [[no_unique_address]] ocaml_field field;
};
struct Field {
  [[no_unique_address]] ocaml_field field;
};
struct Variant {
  ocaml_variant variant;
};
struct Def {
  ocaml_def def;
};
using t = std::variant<Unit, Bool, Int, Float, String, Abstract, Sum, Record, Tuple, List, Option,
                       Nullable, Wrap, External, Cell, Field, Variant, Def>;
}  // namespace repr

// Names put after OCaml type definitions: "with a, b", "[@@deriving a, b]" or "[@@a][@@b]".
struct Type_conv {
  std::vector<std::string> names;
};
struct Deriving_conv {
  std::vector<std::string> names;
};
struct Type_attr {
  std::vector<std::string> names;
};
using pp_convs = std::variant<Type_conv, Deriving_conv, Type_attr>;
const std::vector<std::string>& pp_conv_names(const pp_convs& p);
bool operator==(const pp_convs& a, const pp_convs& b);

// The sections searched for the target: its own, then "ocaml".
const std::vector<std::string>& get_ocaml_type_path(target t);
ormel::annot::annot_schema annot_schema_of_target(target t);

ocaml_sum get_ocaml_sum(target t, const annot& a);
// The kind of a sum's OCaml type, which every emitter follows. An empty sum is the empty variant
// type (type t = |) whatever its annotation: OCaml reads `[ ]` as a variant whose one
// constructor is the list's `[]`, a value that the schema's type does not have.
ocaml_sum ocaml_sum_kind(target t, const ormel::ast::Sum& s);
ocaml_record get_ocaml_record(target t, const annot& a);
std::string get_ocaml_field_prefix(target t, const annot& a);
ocaml_list get_ocaml_list(target t, const annot& a);
ocaml_int get_ocaml_int(target t, const annot& a);
std::optional<std::string> get_ocaml_default(target t, const annot& a);
std::string get_ocaml_cons(target t, std::string_view default_name, const annot& a);
// A record field's OCaml name: its annotated name, else the record's prefix and its own name.
std::string get_ocaml_fname(target t, const std::string& prefix, std::string_view name,
                            const annot& a);
bool get_ocaml_mutable(target t, const annot& a);
bool get_ocaml_predef(target t, const annot& a);
std::optional<ocaml_wrap> get_ocaml_wrap(const std::vector<std::string>& type_params, target t,
                                         const loc& l, const annot& a);
// (types module, functions module, type name) of a definition named elsewhere.
std::optional<std::tuple<std::string, std::string, std::string>> get_ocaml_module_and_t(
    target t, const std::string& default_name, const annot& a);

std::string ocaml_int_type(ocaml_int k);
std::string ocaml_list_type(ocaml_list k);
std::string tick(ocaml_sum k);
std::string dot(ocaml_record k);
void obj_unimplemented(const loc& l, ocaml_record k);
bool is_ocaml_keyword(const std::string& word);
// The type name applied to its arguments: "t", "a t" or "(a, b) t".
std::string type_application(const std::vector<std::string>& args, const std::string& name);
// The type variables of the parameters: {"a", "b"} gives {"'a", "'b"}.
std::vector<std::string> type_vars(const std::vector<std::string>& params);

template <class R>
std::optional<std::string> get_implicit_ocaml_default(const mapping::mapping<R>& m);
template <class R>
mapping::ptr<R> unwrap_option(const mapping::ptr<R>& m);

// OCaml type expressions, as the type-definition printer and the record creators write them.
struct ocaml_expr;
using expr_ptr = std::shared_ptr<const ocaml_expr>;
struct ocaml_variant_expr {
  std::string cons;  // without the backquote
  expr_ptr arg;      // null without argument
  doc_opt doc;
};
struct ocaml_field_expr {
  std::string name;  // possibly followed by a comment naming the schema field
  bool is_mutable = false;
  expr_ptr type;
  doc_opt doc;
};
struct Sum {
  ocaml_sum kind;
  std::vector<ocaml_variant_expr> variants;
};
struct Record {
  ocaml_record kind;
  std::vector<ocaml_field_expr> fields;
};
struct Tuple {
  std::vector<expr_ptr> elements;
};
struct Name {
  std::string name;
  std::vector<expr_ptr> args;
};
struct Tvar {
  std::string name;
};
// (type as 'var): a recursive type written out, var standing for it inside.
struct Alias {
  expr_ptr type;
  std::string var;
};
struct ocaml_expr : std::variant<Sum, Record, Tuple, Name, Tvar, Alias> {
  using std::variant<Sum, Record, Tuple, Name, Tvar, Alias>::variant;
};

// How a name applied to one argument that is a name or a variable is made: as that
// application, whose names and variables the analyses of types read, or, for printing only,
// as one name of its text.
enum class names { Applied, Joined };
expr_ptr map_expr(target t, const std::vector<std::string>& type_params,
                  const ormel::ast::type_expr& e, names how = names::Applied);

// Type definitions by name: their parameters and their OCaml type.
using type_table =
    std::unordered_map<std::string, std::pair<std::vector<std::string>, expr_ptr>>;

// The abbreviations among `defs` (any definition but a record or a classic sum) of which a
// parameter is phantom: their expansion does not use it, looking through the abbreviations they
// name. OCaml (4.13) can find a polymorphic annotation "less general" than the function's type
// when it names such an abbreviation of another module: given type ('a, 'b) t = [ `A of 'a ]
// in M, it refuses 'a. (... -> 'a) -> ... -> ('a, int) M.t on a function that returns what
// another function of the same type returns. It accepts the same abbreviation defined in the
// function's own module, so a module of functions repeats those that are on no cycle of `defs`
// (document_of_ormel); the others, which it could not repeat beside the type module's records,
// its annotations write out (Ox_emit.make_value_type).
struct phantom_abbreviations {
  std::unordered_set<std::string> acyclic;
  std::unordered_set<std::string> cyclic;
};
phantom_abbreviations find_phantom_abbreviations(const type_table& defs);
template <class R>
expr_ptr ocaml_of_expr_mapping(const mapping::mapping<R>& m);
std::string ocaml_of_expr(const ocaml_expr& e);

// The text of all OCaml type definitions of the groups, in group order.
using module_groups = std::vector<std::pair<bool, ormel::ast::module_body>>;
// Refuses, at its definition, an abbreviation that reaches itself without passing a record or
// a sum (type o = o option), or through no record or classic sum at other arguments than its
// parameters (type 'a t = [ A of 'a list t ]): OCaml has no such type.
void refuse_cyclic_abbreviations(target t, const module_groups& groups);
// The layout document that ocaml_of_ormel renders.
easy_format::node_ptr document_of_ormel(const pp_convs& convs, target t,
                                        const std::optional<std::string>& type_aliases,
                                        const ormel::ast::module_head& head,
                                        const module_groups& groups);
std::string ocaml_of_ormel(const pp_convs& convs, target t,
                           const std::optional<std::string>& type_aliases,
                           const ormel::ast::module_head& head, const module_groups& groups);

// Appends the text of ocaml_of_expr(*ocaml_of_expr_mapping(m)), a type made only of names
// written straight, without the layout engine.
template <class R>
void append_ocaml_type(std::string& out, const mapping::mapping<R>& m);

// What one field gives a create_ function: its declaration ("?label: string") and its
// parameter ("?(z = 0.0)"). Both check the field the same way (an optional field's option
// type, a default field's value).
template <class R>
std::string creator_decl(const mapping::deref_fn<R>& deref, const mapping::field_mapping<R>& field);
template <class R>
std::string creator_param(const mapping::deref_fn<R>& deref,
                          const mapping::field_mapping<R>& field);

}  // namespace ormelgen_emit::ocaml

#include "ormelgen_emit/typedefs/ocaml_generic.h"

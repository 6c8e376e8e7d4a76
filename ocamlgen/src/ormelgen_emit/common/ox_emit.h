// What every OCaml emitter shares below whole generated functions: the emitter settings, the
// driver's loading, grouping and preamble, definitions from schema items, field defaults, small
// text pieces and the output writer.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ormel/annot.h"
#include "ormel/ast.h"
#include "ormel/expand.h"
#include "ormel/json_null.h"
#include "ormel/output_file.h"
#include "ormel/util.h"
#include "ormelgen_emit/common/code_text.h"
#include "ormelgen_emit/common/mapping.h"
#include "ormelgen_emit/typedefs/ocaml.h"

namespace ormelgen_emit::ox_emit {

// The 13 settings that the driver hands to an entry point, in their order.
struct settings {
  std::vector<std::string> opens;
  bool with_typedefs = true;
  bool with_create = false;
  bool with_fundefs = true;
  bool all_rec = false;
  std::optional<std::string> pos_fname;
  std::optional<std::int64_t> pos_lnum;
  std::optional<std::string> type_aliases;
  bool force_defaults = false;
  std::optional<std::pair<int, int>> ocaml_version;
  ocaml::pp_convs pp_convs = ocaml::Deriving_conv{};
  std::optional<std::string> input_file;   // none: standard input
  std::optional<std::string> output_base;  // none: standard output
};

// The driver steps of every emitter's entry point, in the order it calls them.

// The schema of `input_file` (standard input when none) with the positions of the settings,
// its annotations checked against the mode's schema, inherited fields and variants included,
// not expanded.
ormel::util::loaded load(const settings& s, const ormel::annot::annot_schema& schema);

// The definition groups of a module body: with `all_rec` one recursive group of all definitions
// in source order, otherwise the topological sort's groups, each after the groups it uses.
ocaml::module_groups sort_body(const ormel::ast::module_body& body, bool all_rec);

// The start of both the interface and the implementation text: the header, the opens, then
// the type definitions (when `with_typedefs`) and the blank lines before the functions.
std::string preamble(const settings& s, const std::string& typedefs);

// A definition through the target's own mapping function; an abstract body becomes an
// External node when the definition names its module, else the value stays empty: the program
// defines the type and its functions. A definition that expansion made (named in `origins`) is
// mapped whole: its abstract was written in place (`abstract id` gives `_1 = abstract`).
template <class R, class MapExpr>
mapping::def<R> def_of_ormel(const ormel::ast::type_def& d, ocaml::target t,
                             const typename mapping::target_part<R>::def& def_repr,
                             const typename R::target& external_repr,
                             const MapExpr& mapping_of_expr,
                             const ormel::expand::type_origins& origins);

// For the JSON outputs of target t: whether a definition names the module of its type (an
// `abstract` with an OCaml "module" or "from"), whose functions read and write its JSON.
std::function<bool(const ormel::ast::type_def&)> names_other_module(ocaml::target t);

template <class R>
std::optional<std::string> default_value(const mapping::field_mapping<R>& f,
                                         const mapping::deref_fn<R>& deref);

template <class R>
bool is_string(const mapping::deref_fn<R>& deref, const mapping::ptr<R>& m);

// What the JSON record readers and writers need of one field, for mappings whose target
// slot is the JSON representation.
template <class R>
struct json_field_info {
  const mapping::field_mapping<R>* field;
  // The field's names, read in its mapping, as `field` is.
  std::string_view ocaml_fname;
  std::string_view json_fname;
  std::optional<std::string> default_value;
  bool optional;
  bool unwrapped;
  bool own_null;  // a null member is the value (see ormel::json::repr::Field)
};

template <class R>
std::vector<json_field_info<R>> get_fields(const mapping::deref_fn<R>& deref,
                                           const std::vector<mapping::field_mapping<R>>& fields);

// The (key, value) mappings of a list written as a JSON object.
template <class R>
std::pair<mapping::ptr<R>, mapping::ptr<R>> get_assoc_type(const mapping::deref_fn<R>& deref,
                                                           const ormel::ast::loc& l,
                                                           const mapping::ptr<R>& element);

template <class R>
std::string get_full_type_name(const mapping::def<R>& d);
// Appends the type of a definition: its name applied to its parameters' variables.
void append_full_type_name(std::string& out, const std::vector<std::string>& params,
                           std::string_view name);

// `origins` maps a type made by expansion to (its type constructor, number of arguments).
template <class R, class Origins>
std::string get_type_constraint(const Origins& origins, const mapping::def<R>& d);

template <class R>
bool needs_type_annot(const mapping::mapping<R>& m);

// The type of a definition's values in an annotation: ('a, 'b) t for a definition of the
// schema; for one made by expansion the type it stands for, the generated names in it unfolded
// the same way (_2 standing for _1 option, _1 for ('b, 'a) t list: ('b, 'a) t list option).
// An abbreviation with a phantom parameter on a cycle is written out (see
// Ocaml.find_phantom_abbreviations). Only a polymorphic annotation (poly_type) writes it: for a
// definition outside a recursive group or without parameters the text is empty.
template <class R>
using value_type_fn = std::function<std::string(const mapping::def<R>&)>;
template <class R>
value_type_fn<R> make_value_type(ocaml::target t, const ormel::expand::type_origins& origins,
                                 const std::vector<mapping::def_group<R>>& groups);

// Whether a definition with parameters stands in a recursive group: its functions' polymorphic
// types (`make_value_type`) are then written from the types of all definitions, which must be
// mapped at once.
bool has_poly_types(const ocaml::module_groups& groups);

// What writing a group reads of the bodies that names stand for, in the group and in the
// groups before it, which the sort puts first: their tops (`mapping::top_of`), or the bodies
// whole, as a list written as a Biniou table reads the fields of its elements' record.
enum class bodies_read { tops, whole };

template <class R>
struct prepared;

// Writes the functions of the expanded definitions `p.trees` a group at a time, then the
// record creators. `map_groups(trees, take)` maps the groups in order and hands each to `take`
// (`group_by_group` for a mapping of one group at a time); `write(is_rec, defs, value_type)`
// writes a group, after `names` was given what it reads of the group's definitions (`reads`).
// Each group's trees go once it is mapped and its mapping once it is written, unless a
// recursive group has parameters (`has_poly_types`): then all are mapped first. Failures come
// in the order of the steps when all groups were mapped before any was written: mapping (raised
// at once), the interface (`p.intf.check()`), writing the functions (the first group's, held
// until every group is mapped), the record creators.
template <class R, class MapGroups, class Write>
void write_groups(const settings& s, ocaml::target t, prepared<R>& p,
                  const std::shared_ptr<mapping::deref_table<R>>& names, bodies_read reads,
                  const MapGroups& map_groups, const Write& write);

// `map_groups` for `write_groups` from `map`, which maps one group's items.
template <class Map>
auto group_by_group(Map map);

using generated_types = ocaml::type_table;

// The text, on one line and without documentation, of an OCaml type expression whose names
// that are keys of `unfolded` (with their parameters and the type they stand for) are replaced
// by what they stand for; a recursive one becomes (... as 'name), the variable differing from
// `vars`, the type variables of e.
std::string unfolded_type(const generated_types& unfolded, const std::vector<std::string>& vars,
                          const ocaml::expr_ptr& e);

// OCaml gives the functions of one `let rec` one type each, so a group that uses the function
// of a parameterized definition at other arguments than its own (polymorphic recursion) must
// declare that function's polymorphic type. For a definition with parameters in a recursive
// group: "'a 'b. " and the function's type, which `make_type` makes; none otherwise, and then
// the function's type is not made.
std::string poly_type_text(const std::vector<std::string>& params, std::string_view type);
template <class MakeType>
std::optional<std::string> poly_type(bool is_rec, const std::vector<std::string>& params,
                                     const MakeType& make_type) {
  if (!is_rec || params.empty()) return std::nullopt;
  return poly_type_text(params, make_type());
}

// The start of a generated function's definition, up to its "=": the keyword and the
// left-hand side (the function's name and its parameters), with the annotation of the
// left-hand side when given: "let rec validate_t validate__a path x =". A polymorphic type
// takes the place of that annotation and turns the parameters into a function expression:
// "let rec validate_t : 'a. (...) -> 'a t -> ... = fun validate__a path x ->".
std::string def_head(const std::string& keyword, const std::string& lhs,
                     const std::optional<std::string>& annot,
                     const std::optional<std::string>& poly);

// A whole generated function definition: its head (as def_head writes it) and "(", the body
// one step in, then ")" and `application`, what an eta-expanded body is applied to. The body is
// code written already, at no indentation.
void write_function_def(code_text& out, const std::string& keyword, const std::string& lhs,
                        const std::optional<std::string>& annot,
                        const std::optional<std::string>& poly, const code_text& body,
                        std::string_view application);

// A writer for the bodies of `write_function_def`, which writes them at the depth they take
// there: a body placed in a function at no indentation is then not copied line by line.
code_text function_body();

// The parameters, application and left-hand-side annotation of a function of (arg, x). In a
// recursive group a body that is not a syntactic function is eta-expanded (`eta`); a record or
// classic sum (`annot`) then gets its type on x, otherwise on the whole function.
struct binding {
  std::string params;
  std::string application;
  std::optional<std::string> type_annot;
};
binding bind_function(bool eta, bool annot, const std::string& arg,
                      const std::string& type_constraint);

std::string insert_annot(const std::optional<std::string>& type);
std::string opt_annot(const std::optional<std::string>& type, const std::string& expr);
std::string name_of_var(const std::string& var);
// A definition's function, `prefix` and `name`, applied to the functions of its parameters'
// variables, each `prefix` and the variable's name: "validate_t validate__a validate__b".
std::string left_name(std::string_view prefix, const std::string& name,
                      const std::vector<std::string>& params);
std::string nth(const std::string& name, int i, int n);

// What follows `match` in a match on a sum's value. OCaml proves a case unreachable when its
// payload's type has no value (an empty sum, or a tuple, record or classic sum holding one),
// and dune's development profile makes that warning an error; the emitters still write one case
// per constructor, as the type's definition does not say whether its payload has values. OCaml
// never checks the first case and a case without payload is reachable, so only a later case
// with a payload turns the warning off, on that match alone.
template <class R>
std::string_view variant_match_attr(const std::vector<mapping::variant_mapping<R>>& variants);

std::pair<std::string, std::string> get_let(bool is_rec, bool is_first);

template <class R>
bool include_intf(const mapping::def<R>& d);

// Output writer. Files are replaced whole or not at all
// (`ormel::output_file`), so a failed write keeps the previous output.
void write_file(const std::string& path, const std::string& text);

// The implementation text as it is made: kept whole for standard output, else handed to its
// file in large pieces (`ormel::output_file::staged_text`). Code is written where it is kept
// until it goes, never copied on its way.
class text_out {
 public:
  // `open` gives the file once the text grows large; without it the text is kept whole.
  explicit text_out(std::function<ormel::output_file::staged_file&()> open = {})
      : text_(std::move(open)) {}
  text_out& operator+=(std::string_view text) {
    code_.append_text(text);
    hand_over_if_large();
    return *this;
  }
  // Appends what `write` writes through the code writer, at no indentation.
  template <class Write>
  void write_code(const Write& write) {
    write(code_);
    hand_over_if_large();
  }
  // Hands what is left to the file and raises a failure to write it, or returns it all
  // without a file.
  std::string finish() &&;

 private:
  void hand_over_if_large() {
    if (code_.text.size() >= ormel::output_file::staged_text::spill_size) hand_over();
  }
  void hand_over();

  code_text code_;
  ormel::output_file::staged_text text_;
};

// The interface and implementation files of a run, none for standard output: created together
// when a text first needs its file, the interface first, and replaced together or not at all,
// so that the pair never mixes two runs.
class ocaml_files {
 public:
  explicit ocaml_files(std::optional<std::string> output_base) : base_(std::move(output_base)) {}
  ocaml_files(const ocaml_files&) = delete;
  ocaml_files& operator=(const ocaml_files&) = delete;
  bool to_stdout() const { return !base_; }
  // What gives a text its file; none for standard output, where a text is kept whole.
  std::function<ormel::output_file::staged_file&()> interface_file();
  std::function<ormel::output_file::staged_file&()> implementation_file();
  void replace_all();

 private:
  void open();

  std::optional<std::string> base_;
  std::optional<ormel::output_file::staged_file> mli_, ml_;
};

// The interface text, made ahead of its turn so that what it is made from can be dropped
// early, and handed to its file as it is made. A failure while making it is raised only where
// the text is used (`check`): the failures of the steps in between still come first, as when
// the text was made in its turn.
class text_ahead {
 public:
  explicit text_ahead(std::function<ormel::output_file::staged_file&()> file = {})
      : text_(std::move(file)) {}
  // Appends what `make` writes, unless a failure is held already.
  void add(const std::function<void(std::string&)>& make);
  // Raises the failure to make the text, if any.
  void check() const;
  // Hands what is left to the file and raises a failure to make or write the text, or returns
  // it all without a file.
  std::string finish() &&;

 private:
  ormel::output_file::staged_text text_;
  std::exception_ptr failure_;
};

// What writing needs of a schema: the interface made ahead, the implementation begun (both
// with their preamble), the origins of the expanded types and the trees of the expanded
// definitions, which `write_groups` maps; for the JSON outputs, the null rule that the
// nullable check built over the schema as written, which the mapping goes on with.
template <class R>
struct prepared {
  text_ahead intf;
  text_out impl;
  ormel::expand::type_origins origins;
  ocaml::module_groups trees;
  std::optional<ormel::json_null::nulls> nulls;
};

// Loads the schema and makes what writing needs, in the order of the steps whose failures it
// reports: mapping the definitions as written (`interface_functions`, given their groups and
// the interface text), expanding and sorting, then the type definitions. Of the schema only
// the expanded definitions' trees are kept on return.
template <class R, class Interface>
prepared<R> prepare(const settings& s, const ormel::annot::annot_schema& schema, ocaml::target t,
                    ocaml_files& files, const Interface& interface_functions);

// Writes what `make` adds to the implementation text, which raises the interface's failure in
// the turn it chooses (`check`), then what is left of both texts.
void write_ocaml(ocaml_files& files, text_ahead& intf, text_out& impl,
                 const std::function<void()>& make);
using ormel::output_file::print_stdout;

}  // namespace ormelgen_emit::ox_emit

#include "ormelgen_emit/validate/record_creators.h"
#include "ormelgen_emit/common/ox_emit_generic.h"

// Expressions that denote the reading and writing functions of a type expression, such as
// _ormel_read_array(_ormel_read_option(_ormel_read_int)).
#include "ormelts/codegen.h"

namespace ormelts::codegen {

namespace {

// Declared ahead because the two structs below hold references to it, which need the name but not
// the full type.
struct direction;

// The reading or writing function of a type expression, appended in place.
struct function_of {
  // Nothing here is owned. A piece is built as an argument of append and used before that call
  // returns, so it must not be kept longer than the objects it refers to.
  const env& e;
  const direction& d;
  const ast::type_expr& t;
  void operator()(std::string& out) const;
};

// The cells' functions of a tuple, appended in place: "f0(x[0], x), f1(x[1], x)", each cell
// converted with the tuple's array as context.
struct cells_of {
  const env& e;
  const direction& d;
  const ast::shared_array<ast::cell>& cells;
  void operator()(std::string& out) const;
};

// One side of the conversion: the support functions' prefix and the names of a definition.
struct direction {
  std::string_view prefix;         // "_ormel_read_" or "_ormel_write_"
  std::string_view function_verb;  // "read" or "write", before a definition's camel-case name
  // A function rather than a name, because a tuple is written out as an arrow function whose text
  // differs between the two sides.
  void (*tuple)(std::string& out, const env&, const direction&,
                const ast::shared_array<ast::cell>&);
  // The support functions of the three list representations other than plain arrays.
  std::string_view array_dict;
  std::string_view object_dict;
  std::string_view object_list;
};

// The predefined types, whose functions the support library defines under its prefix.
bool is_predefined(std::string_view name) {
  // These names follow the prefix unchanged, so int is read by _ormel_read_int. A name added here
  // needs a support function under both prefixes.
  return name == "bool" || name == "int" || name == "float" || name == "string" || name == "unit" ||
         name == "abstract";
}

void name_expr(std::string& out, const direction& d, const ast::Name& n) {
  // Refused before the name is looked at, since neither form below writes the arguments and they
  // would be lost without notice.
  if (!n.inst.args.empty()) not_implemented(n.loc, "parametrized types");
  const auto name = n.inst.name.view();
  if (is_predefined(name)) return append(out, d.prefix, name);
  append(out, d.function_verb, camel_case{name});
}

// The element type and the annotations choose the representation through assoc_kind. Only the
// array of pairs passes a function for its keys; the two object forms have string keys and pass
// the value's function alone.
void list_expr(std::string& out, const env& e, const direction& d, const ast::List& l) {
  const auto& p = d.prefix;
  std::visit(ast::overloaded{
                 [&](const Array_list&) {
                   append(out, p, "array(", function_of{e, d, *l.type}, ")");
                 },
                 [&](const Array_dict& dict) {
                   append(out, p, d.array_dict, "(", function_of{e, d, *dict.key}, ", ",
                          function_of{e, d, *dict.value}, ")");
                 },
                 [&](const Object_dict& dict) {
                   append(out, p, d.object_dict, "(", function_of{e, d, *dict.value}, ")");
                 },
                 [&](const Object_list& dict) {
                   append(out, p, d.object_list, "(", function_of{e, d, *dict.value}, ")");
                 },
             },
             assoc_kind(l.loc, *l.type, l.annot));
}

// Nested types come back here through function_of, so the text is written from the outside in,
// straight into out. Writing a list of nullable strings gives
// _ormel_write_array(_ormel_write_nullable(_ormel_write_string)). A wrap adds no text of its own.
// A refusal deep inside leaves the text before it in out, which is then incomplete.
void expr(std::string& out, const env& e, const direction& d, const ast::type_expr& t) {
  std::visit(ast::overloaded{
                 [&](const ast::Name& n) { name_expr(out, d, n); },
                 [&](const ast::List& l) { list_expr(out, e, d, l); },
                 [&](const ast::Option& o) {
                   append(out, d.prefix, "option(", function_of{e, d, *o.type}, ")");
                 },
                 [&](const ast::Nullable& n) {
                   append(out, d.prefix, "nullable(", function_of{e, d, *n.type}, ")");
                 },
                 [&](const ast::Wrap& w) { expr(out, e, d, *w.type); },
                 [&](const ast::Tuple& tu) { d.tuple(out, e, d, tu.cells); },
                 [](const ast::Sum& s) { not_implemented(s.loc, "inline sum types"); },
                 [](const ast::Record& r) { not_implemented(r.loc, "inline records"); },
                 [](const ast::Shared& s) { not_implemented(s.loc, "shared"); },
                 [](const ast::Tvar& v) { not_implemented(v.loc, "type variables"); },
             },
             static_cast<const ast::type_expr_variant&>(t));
}

// A tuple of an int and a string gives an arrow function that checks x against the count 2, then
// returns [_ormel_read_int(x[0], x), _ormel_read_string(x[1], x)]. The outer parentheses let the
// function be called on the spot when it is itself a cell of another tuple.
void tuple_reader(std::string& out, const env& e, const direction& d,
                  const ast::shared_array<ast::cell>& cells) {
  append(out, "((x, context): ", tuple_type{e, cells}, " => { _ormel_check_json_tuple(",
         cells.size(), ", x, context); return [", cells_of{e, d, cells}, "] })");
}

// Same shape as the reader, with the check for TypeScript values and no return type.
void tuple_writer(std::string& out, const env& e, const direction& d,
                  const ast::shared_array<ast::cell>& cells) {
  append(out, "((x, context) => { _ormel_check_ts_tuple(", cells.size(), ", x, context); return [",
         cells_of{e, d, cells}, "] })");
}

void function_of::operator()(std::string& out) const { expr(out, e, d, t); }

// In a nested tuple x is the parameter of the innermost arrow function, so the indexes start again
// at 0 on each level. No cells give no text, and the result is an empty array.
void cells_of::operator()(std::string& out) const {
  for (std::size_t i = 0; i < cells.size(); ++i)
    append(out, i > 0 ? ", " : "", function_of{e, d, *cells[i].type}, "(x[", i, "], x)");
}

// The list names are joined to the prefix, as in _ormel_read_assoc_array_into_map, and must match
// the support library: a wrong one still compiles here and shows only in the generated TypeScript.
const direction reading{.prefix = "_ormel_read_",
                        .function_verb = "read",
                        .tuple = tuple_reader,
                        .array_dict = "assoc_array_into_map",
                        .object_dict = "assoc_object_into_map",
                        .object_list = "assoc_object_into_array"};
const direction writing{.prefix = "_ormel_write_",
                        .function_verb = "write",
                        .tuple = tuple_writer,
                        .array_dict = "assoc_map_to_array",
                        .object_dict = "assoc_map_to_object",
                        .object_list = "assoc_array_to_object"};

}  // namespace

void reader_of::operator()(std::string& out) const { expr(out, e, reading, t); }
void writer_of::operator()(std::string& out) const { expr(out, e, writing, t); }

// For callers that want a string of their own; within a longer text, appending reader_of directly
// saves the copy.
std::string json_reader(const env& e, const ast::type_expr& t) { return concat(reader_of{e, t}); }
std::string json_writer(const env& e, const ast::type_expr& t) { return concat(writer_of{e, t}); }

}  // namespace ormelts::codegen

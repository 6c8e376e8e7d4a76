// Expressions that denote the reading and writing functions of a type expression, such as
// _ormel_read_array(_ormel_read_option(_ormel_read_int)).
#include <fmt/format.h>

#include "ormelts/codegen.h"

namespace ormelts::codegen {

namespace {

// One side of the conversion: the support functions' prefix and the names of a definition.
struct direction {
  const char* prefix;  // "_ormel_read_" or "_ormel_write_"
  std::string (*function_name)(const env&, const std::string&);
  std::string (*tuple)(const env&, const std::vector<ast::cell>&);
  // The support functions of the three list representations other than plain arrays.
  const char* array_dict;
  const char* object_dict;
  const char* object_list;
};

std::string expr(const env& e, const direction& d, const ast::type_expr& t);

bool is_scalar(const std::string& name) {
  return name == "bool" || name == "int" || name == "float" || name == "string" || name == "unit";
}

std::string name_expr(const env& e, const direction& d, const ast::Name& n) {
  if (!n.inst.args.empty()) not_implemented(n.loc, "parametrized types");
  if (is_scalar(n.inst.name)) return d.prefix + n.inst.name;
  // The context argument is accepted and ignored.
  if (n.inst.name == "abstract") return "((x: any, context: any): any => x)";
  return d.function_name(e, n.inst.name);
}

std::string list_expr(const env& e, const direction& d, const ast::List& l) {
  const auto& p = d.prefix;
  return std::visit(
      ast::overloaded{
          [&](const Array_list&) { return fmt::format("{}array({})", p, expr(e, d, *l.type)); },
          [&](const Array_dict& dict) {
            return fmt::format("{}{}({}, {})", p, d.array_dict, expr(e, d, *dict.key),
                               expr(e, d, *dict.value));
          },
          [&](const Object_dict& dict) {
            return fmt::format("{}{}({})", p, d.object_dict, expr(e, d, *dict.value));
          },
          [&](const Object_list& dict) {
            return fmt::format("{}{}({})", p, d.object_list, expr(e, d, *dict.value));
          },
      },
      assoc_kind(l.loc, *l.type, l.annot));
}

std::string expr(const env& e, const direction& d, const ast::type_expr& t) {
  return std::visit(
      ast::overloaded{
          [&](const ast::Name& n) { return name_expr(e, d, n); },
          [&](const ast::List& l) { return list_expr(e, d, l); },
          [&](const ast::Option& o) {
            return fmt::format("{}option({})", d.prefix, expr(e, d, *o.type));
          },
          [&](const ast::Nullable& n) {
            return fmt::format("{}nullable({})", d.prefix, expr(e, d, *n.type));
          },
          [&](const ast::Wrap& w) { return expr(e, d, *w.type); },
          [&](const ast::Tuple& tu) { return d.tuple(e, tu.cells); },
          [](const ast::Sum& s) -> std::string { not_implemented(s.loc, "inline sum types"); },
          [](const ast::Record& r) -> std::string { not_implemented(r.loc, "inline records"); },
          [](const ast::Shared& s) -> std::string { not_implemented(s.loc, "shared"); },
          [](const ast::Tvar& v) -> std::string { not_implemented(v.loc, "type variables"); },
      },
      static_cast<const ast::type_expr_variant&>(t));
}

const direction reading{"_ormel_read_",
                        reader_name,
                        tuple_reader,
                        "assoc_array_into_map",
                        "assoc_object_into_map",
                        "assoc_object_into_array"};
const direction writing{"_ormel_write_",      writer_name,           tuple_writer,
                        "assoc_map_to_array", "assoc_map_to_object", "assoc_array_to_object"};

// "f0(x[0], x), f1(x[1], x)": each cell converted with the tuple's array as context.
std::string cell_exprs(const env& e, const direction& d, const std::vector<ast::cell>& cells) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("{}(x[{}], x)", expr(e, d, *cells[i].type), i);
  }
  return out;
}

}  // namespace

std::string json_reader(const env& e, const ast::type_expr& t) { return expr(e, reading, t); }
std::string json_writer(const env& e, const ast::type_expr& t) { return expr(e, writing, t); }

std::string tuple_reader(const env& e, const std::vector<ast::cell>& cells) {
  return fmt::format(
      "((x, context): {} => {{ _ormel_check_json_tuple({}, x, context); return [{}] }})",
      type_name_of_tuple(e, cells), cells.size(), cell_exprs(e, reading, cells));
}

std::string tuple_writer(const env& e, const std::vector<ast::cell>& cells) {
  return fmt::format("((x, context) => {{ _ormel_check_ts_tuple({}, x, context); return [{}] }})",
                     cells.size(), cell_exprs(e, writing, cells));
}

}  // namespace ormelts::codegen

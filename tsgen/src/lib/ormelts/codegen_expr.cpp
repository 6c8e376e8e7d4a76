// Expressions that denote the reading and writing functions of a type expression, such as
// _ormel_read_array(_ormel_read_option(_ormel_read_int)).
#include <fmt/format.h>

#include "ormelts/codegen.h"

namespace ormelts::codegen {

namespace {

using iterator = fmt::format_context::iterator;
struct direction;

// The reading or writing function of a type expression, written in place.
struct function_of {
  const env& e;
  const direction& d;
  const ast::type_expr& t;
  iterator write(iterator out) const;
};

// The cells' functions of a tuple, written in place: "f0(x[0], x), f1(x[1], x)", each cell
// converted with the tuple's array as context.
struct cells_of {
  const env& e;
  const direction& d;
  const ast::shared_array<ast::cell>& cells;
  iterator write(iterator out) const;
};

// One side of the conversion: the support functions' prefix and the names of a definition.
struct direction {
  const char* prefix;  // "_ormel_read_" or "_ormel_write_"
  std::string (*function_name)(const env&, const std::string&);
  iterator (*tuple)(iterator out, const env&, const direction&,
                    const ast::shared_array<ast::cell>&);
  // The support functions of the three list representations other than plain arrays.
  const char* array_dict;
  const char* object_dict;
  const char* object_list;
};

bool is_scalar(const std::string& name) {
  return name == "bool" || name == "int" || name == "float" || name == "string" || name == "unit";
}

iterator name_expr(iterator out, const env& e, const direction& d, const ast::Name& n) {
  if (!n.inst.args.empty()) not_implemented(n.loc, "parametrized types");
  if (is_scalar(n.inst.name.str()))
    return fmt::format_to(out, "{}{}", d.prefix, n.inst.name.view());
  // The context argument is accepted and ignored.
  if (n.inst.name == "abstract") return fmt::format_to(out, "((x: any, context: any): any => x)");
  return fmt::format_to(out, "{}", d.function_name(e, n.inst.name.str()));
}

iterator list_expr(iterator out, const env& e, const direction& d, const ast::List& l) {
  const auto& p = d.prefix;
  return std::visit(ast::overloaded{
                        [&](const Array_list&) {
                          return fmt::format_to(out, "{}array({})", p, function_of{e, d, *l.type});
                        },
                        [&](const Array_dict& dict) {
                          return fmt::format_to(out, "{}{}({}, {})", p, d.array_dict,
                                                function_of{e, d, *dict.key},
                                                function_of{e, d, *dict.value});
                        },
                        [&](const Object_dict& dict) {
                          return fmt::format_to(out, "{}{}({})", p, d.object_dict,
                                                function_of{e, d, *dict.value});
                        },
                        [&](const Object_list& dict) {
                          return fmt::format_to(out, "{}{}({})", p, d.object_list,
                                                function_of{e, d, *dict.value});
                        },
                    },
                    assoc_kind(l.loc, *l.type, l.annot));
}

iterator expr(iterator out, const env& e, const direction& d, const ast::type_expr& t) {
  return std::visit(
      ast::overloaded{
          [&](const ast::Name& n) { return name_expr(out, e, d, n); },
          [&](const ast::List& l) { return list_expr(out, e, d, l); },
          [&](const ast::Option& o) {
            return fmt::format_to(out, "{}option({})", d.prefix, function_of{e, d, *o.type});
          },
          [&](const ast::Nullable& n) {
            return fmt::format_to(out, "{}nullable({})", d.prefix, function_of{e, d, *n.type});
          },
          [&](const ast::Wrap& w) { return expr(out, e, d, *w.type); },
          [&](const ast::Tuple& tu) { return d.tuple(out, e, d, tu.cells); },
          [](const ast::Sum& s) -> iterator { not_implemented(s.loc, "inline sum types"); },
          [](const ast::Record& r) -> iterator { not_implemented(r.loc, "inline records"); },
          [](const ast::Shared& s) -> iterator { not_implemented(s.loc, "shared"); },
          [](const ast::Tvar& v) -> iterator { not_implemented(v.loc, "type variables"); },
      },
      static_cast<const ast::type_expr_variant&>(t));
}

iterator tuple_reader(iterator out, const env& e, const direction& d,
                      const ast::shared_array<ast::cell>& cells) {
  return fmt::format_to(
      out, "((x, context): {} => {{ _ormel_check_json_tuple({}, x, context); return [{}] }})",
      tuple_type{e, cells}, cells.size(), cells_of{e, d, cells});
}

iterator tuple_writer(iterator out, const env& e, const direction& d,
                      const ast::shared_array<ast::cell>& cells) {
  return fmt::format_to(
      out, "((x, context) => {{ _ormel_check_ts_tuple({}, x, context); return [{}] }})",
      cells.size(), cells_of{e, d, cells});
}

iterator function_of::write(iterator out) const { return expr(out, e, d, t); }

iterator cells_of::write(iterator out) const {
  for (std::size_t i = 0; i < cells.size(); ++i)
    out = fmt::format_to(out, "{}{}(x[{}], x)", i > 0 ? ", " : "",
                         function_of{e, d, *cells[i].type}, i);
  return out;
}

const direction reading{"_ormel_read_",
                        reader_name,
                        tuple_reader,
                        "assoc_array_into_map",
                        "assoc_object_into_map",
                        "assoc_object_into_array"};
const direction writing{"_ormel_write_",      writer_name,           tuple_writer,
                        "assoc_map_to_array", "assoc_map_to_object", "assoc_array_to_object"};

}  // namespace

std::string json_reader(const env& e, const ast::type_expr& t) {
  return fmt::format("{}", function_of{e, reading, t});
}

std::string json_writer(const env& e, const ast::type_expr& t) {
  return fmt::format("{}", function_of{e, writing, t});
}

}  // namespace ormelts::codegen

#include "ormel/reflect.h"

#include <fmt/format.h>

#include "ormel/ast.h"
#include "ormel/quote.h"

namespace ormel::reflect {

namespace {

using ast::overloaded;

void print_loc(std::string& b) { b += "loc"; }

void print_qstring(std::string& b, const std::string& s) { b += quote(s); }

// Every element, nested lists included, is followed by ";\n".
template <typename T, typename F>
void print_list(std::string& b, const std::vector<T>& items, const F& print_item) {
  b += "[";
  for (const auto& item : items) {
    print_item(b, item);
    b += ";\n";
  }
  b += "]";
}

void print_opt(std::string& b, const std::optional<std::string>& value) {
  if (!value) {
    b += "None";
    return;
  }
  b += "Some (";
  print_qstring(b, *value);
  b += ")";
}

void print_prop_list(std::string& b, const std::vector<ast::annot_field>& fields) {
  print_list(b, fields, [](std::string& b, const ast::annot_field& f) {
    b += "(";
    print_qstring(b, f.name);
    b += ", (";
    print_loc(b);
    b += ", ";
    print_opt(b, f.value);
    b += "))";
  });
}

void print_annot_list(std::string& b, const ast::annot& a) {
  print_list(b, a, [](std::string& b, const ast::annot_section& s) {
    b += "(";
    print_qstring(b, s.name);
    b += ", (";
    print_loc(b);
    b += ", ";
    print_prop_list(b, s.fields);
    b += "))";
  });
}

void print_type_expr(std::string& b, const ast::type_expr& e);

void print_type_ptr(std::string& b, const ast::type_ptr& e) { print_type_expr(b, *e); }

void print_type_inst(std::string& b, const ast::type_inst& inst) {
  b += "(";
  print_loc(b);
  b += ", ";
  print_qstring(b, inst.name);
  b += ", ";
  print_list(b, inst.args, print_type_ptr);
  b += ")";
}

void print_cell(std::string& b, const ast::cell& c) {
  b += "(";
  print_loc(b);
  b += ", ";
  print_type_expr(b, *c.type);
  b += ", ";
  print_annot_list(b, c.annot);
  b += ")";
}

void print_inherit(std::string& b, const ast::Inherit& i) {
  b += "`Inherit (";
  print_loc(b);
  b += ", ";
  print_type_expr(b, *i.type);
  b += ")";
}

void print_variant(std::string& b, const ast::variant& v) {
  std::visit(overloaded{[&](const ast::Variant& x) {
                          b += "`Variant (";
                          print_loc(b);
                          b += ", (";
                          print_qstring(b, x.name);
                          b += ", ";
                          print_annot_list(b, x.annot);
                          b += "), ";
                          if (x.payload) {
                            b += "Some (";
                            print_type_expr(b, *x.payload);
                            b += ")";
                          } else {
                            b += "None";
                          }
                          b += ")";
                        },
                        [&](const ast::Inherit& x) { print_inherit(b, x); }},
             v);
}

void print_field_kind(std::string& b, ast::field_kind k) {
  switch (k) {
    case ast::field_kind::Required:
      b += "`Required";
      return;
    case ast::field_kind::Optional:
      b += "`Optional";
      return;
    case ast::field_kind::With_default:
      b += "`With_default";
      return;
  }
}

void print_field(std::string& b, const ast::field& f) {
  std::visit(overloaded{[&](const ast::Field& x) {
                          b += "`Field (";
                          print_loc(b);
                          b += ", (";
                          print_qstring(b, x.name);
                          b += ", ";
                          print_field_kind(b, x.kind);
                          b += ", ";
                          print_annot_list(b, x.annot);
                          b += "), ";
                          print_type_expr(b, *x.type);
                          b += ")";
                        },
                        [&](const ast::Inherit& x) { print_inherit(b, x); }},
             f);
}

// The forms of List, Option, Nullable, Shared and Wrap differ only in their constructor.
void print_unary(std::string& b, const char* constructor, const ast::type_ptr& inner,
                 const ast::annot& a) {
  b += fmt::format("`{} (", constructor);
  print_loc(b);
  b += ", ";
  print_type_expr(b, *inner);
  b += ", ";
  print_annot_list(b, a);
  b += ")";
}

template <typename T, typename F>
void print_composite(std::string& b, const char* constructor, const std::vector<T>& items,
                     const F& print_item, const ast::annot& a) {
  b += fmt::format("`{} (", constructor);
  print_loc(b);
  b += ", ";
  print_list(b, items, print_item);
  b += ", ";
  print_annot_list(b, a);
  b += ")";
}

void print_type_expr(std::string& b, const ast::type_expr& e) {
  std::visit(
      overloaded{
          [&](const ast::Sum& x) { print_composite(b, "Sum", x.variants, print_variant, x.annot); },
          [&](const ast::Record& x) {
            print_composite(b, "Record", x.fields, print_field, x.annot);
          },
          [&](const ast::Tuple& x) { print_composite(b, "Tuple", x.cells, print_cell, x.annot); },
          [&](const ast::List& x) { print_unary(b, "List", x.type, x.annot); },
          [&](const ast::Option& x) { print_unary(b, "Option", x.type, x.annot); },
          [&](const ast::Nullable& x) { print_unary(b, "Nullable", x.type, x.annot); },
          [&](const ast::Shared& x) { print_unary(b, "Shared", x.type, x.annot); },
          [&](const ast::Wrap& x) { print_unary(b, "Wrap", x.type, x.annot); },
          [&](const ast::Name& x) {
            b += "`Name (";
            print_loc(b);
            b += ", ";
            print_type_inst(b, x.inst);
            b += ", ";
            print_annot_list(b, x.annot);
            b += ")";
          },
          [&](const ast::Tvar& x) {
            b += "`Tvar (";
            print_loc(b);
            b += ", ";
            print_qstring(b, x.name);
            b += ")";
          }},
      static_cast<const ast::type_expr_variant&>(e));
}

void print_type_def(std::string& b, const ast::type_def& d) {
  b += "`Type (";
  print_loc(b);
  b += ", (";
  print_qstring(b, d.name);
  b += ", ";
  print_list(b, d.param, print_qstring);
  b += ", ";
  print_annot_list(b, d.annot);
  b += "), ";
  print_type_expr(b, *d.expr);
  b += ")";
}

void print_module_body(std::string& b, const ast::module_body& body) {
  b += "[\n";
  for (const auto& item : body) {
    print_type_def(b, item.def);
    b += ";\n";
  }
  b += "]\n";
}

}  // namespace

void print_full_module_def(std::string& b, const std::string& name, const ast::full_module& m) {
  b += fmt::format("let {}_head : Ast.module_head =\n  let loc = Ast.dummy_loc in\n  (loc, ", name);
  print_annot_list(b, m.head.annot);
  b += ")\n";
  b += fmt::format("let {}_body : Ast.module_body =\n  let loc = Ast.dummy_loc in\n", name);
  print_module_body(b, m.body);
  b += fmt::format(
      "\n\nlet {0} = {0}_body (* for backward compatibility with ormel <= 1.0.1 *)\n"
      "let {0}_full : Ast.full_module =\n  ({0}_head, {0}_body)\n",
      name);
}

}  // namespace ormel::reflect

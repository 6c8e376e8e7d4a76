// Names of the generated JSON functions and the expressions that denote the writer or reader of
// a simple node.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "ormel/quote.h"
#include "ormelgen_emit/common/overloaded.h"
#include "ormelgen_emit/json/oj_emit.h"

namespace ormelgen_emit::oj_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace json = ormel::json;

namespace {

// The head applied to the arguments named by `arg`; in parentheses when asked and applied.
template <class Arg>
std::string application(std::string head, const std::vector<mp::ptr<reprs>>& args, bool paren,
                        const Arg& arg) {
  // Without arguments the head is a single identifier, so paren is ignored.
  if (args.empty()) return head;
  for (const auto& a : args) {
    // OCaml application is left-associative, so arg must return an argument that is itself an
    // application already in parentheses. Head write_t with one int argument gives write_t
    // Yojson.Safe.write_int, and the same text in parentheses when paren is set.
    head += ' ';
    head += arg(*a);
  }
  return paren ? "(" + head + ")" : head;
}

// The kind is the OCaml type that holds a JSON integer, so it selects the conversion: a Float kind
// is an OCaml float written as an integer. int_reader must cover the same kinds, or a type could
// be written but not read back.
std::string int_writer(ocaml::ocaml_int k) {
  switch (k) {
    case ocaml::ocaml_int::Int:
      return "Yojson.Safe.write_int";
    case ocaml::ocaml_int::Char:
      return "Ormelgen_runtime.Oj_run.write_int8";
    case ocaml::ocaml_int::Int32:
      return "Ormelgen_runtime.Oj_run.write_int32";
    case ocaml::ocaml_int::Int64:
      return "Ormelgen_runtime.Oj_run.write_int64";
    case ocaml::ocaml_int::Float:
      return "Ormelgen_runtime.Oj_run.write_float_as_int";
  }
  // Reached only when k holds none of the kinds above.
  throw std::logic_error("Oj_emit: int kind");
}

// Counterpart of int_writer. The Float kind uses read_number, the reader that get_reader_name also
// gives for JSON floats, so nothing on the reading side marks the value as an integer.
std::string int_reader(ocaml::ocaml_int k) {
  switch (k) {
    case ocaml::ocaml_int::Int:
      return "Ormelgen_runtime.Oj_run.read_int";
    case ocaml::ocaml_int::Char:
      return "Ormelgen_runtime.Oj_run.read_int8";
    case ocaml::ocaml_int::Int32:
      return "Ormelgen_runtime.Oj_run.read_int32";
    case ocaml::ocaml_int::Int64:
      return "Ormelgen_runtime.Oj_run.read_int64";
    case ocaml::ocaml_int::Float:
      return "Ormelgen_runtime.Oj_run.read_number";
  }
  throw std::logic_error("Oj_emit: int kind");
}

// A writer with a precision is an application, so it is parenthesised as an argument. It is the
// runtime's, which never rounds a finite value to infinity.
std::string float_writer(const json_settings& p, const json::json_float& f, bool paren) {
  // A float represented as a JSON integer has neither a precision nor a standard variant, so this
  // case comes before the std_json choice. The result is one identifier and needs no parentheses.
  if (std::holds_alternative<json::Int>(f)) return "Ormelgen_runtime.Oj_run.write_float_as_int";
  const auto std_prefix = p.std_json ? "std_" : "";
  const auto& precision = std::get<json::Float>(f).precision;
  // With std_json set and no precision this gives Yojson.Safe.write_std_float, again a bare
  // identifier.
  if (!precision) return fmt::format(FMT_COMPILE("Yojson.Safe.write_{}float"), std_prefix);
  // A precision of 3 with std_json set gives Ormelgen_runtime.Oj_run.write_std_float_prec 3. As an
  // argument without parentheses, the 3 would be taken as a further argument of the enclosing
  // function.
  const auto s = fmt::format(FMT_COMPILE("Ormelgen_runtime.Oj_run.write_{}float_prec {}"),
                             std_prefix, *precision);
  return paren ? "(" + s + ")" : s;
}

// Yojson's standard writer turns variants and tuples into arrays and refuses NaN and infinities,
// as the standard float writers do.
std::string abstract_writer(const json_settings& p) {
  return p.std_json ? "Yojson.Safe.write_std_json" : "Yojson.Safe.write_json";
}

// Names, externals and type variables here; scalars by `scalar`, told whether the name is an
// argument; the composite kinds are no simple node.
template <class Scalar>
std::string simple_name(const mp::mapping<reprs>& x, const std::string& prefix, bool paren,
                        const Scalar& scalar) {
  const auto own = [&](const std::string& n) { return prefix + n; };
  // Every nested node is an argument of some head, so the recursion always passes paren as true,
  // whatever the caller asked for the outermost node. The same prefix and scalar go down, so a
  // writer's arguments are writers and a reader's are readers.
  const auto arg = [&](const mp::mapping<reprs>& a) {
    return simple_name(a, prefix, true, scalar);
  };
  return std::visit(
      overloaded{
          [&](const mp::Name<reprs>& n) {
            // A name refers to functions generated for its own definition, so a JSON
            // representation attached to the reference itself would have no effect here; it is
            // treated as a broken invariant.
            if (n.target_repr) throw std::logic_error("Oj_emit: Name with repr");
            return application(own(n.name), n.args, paren, arg);
          },
          [&](const mp::External<reprs>& e) {
            const auto& r = repr_of<repr::External>(e.ocaml_repr, "an external type");
            // Called only for its check: it throws when the JSON side is not External, and the
            // result is dropped.
            repr_of<json::repr::External>(e.target_repr, "an external type");
            // The prefix goes between module and type name: module M and type t give M.write_t for
            // the writer.
            return application(r.functions_module + "." + own(r.type_name), e.args, paren, arg);
          },
          [&](const mp::Tvar<reprs>& v) { return prefix + ox_emit::name_of_var(v.name); },
          [&](const auto& node) { return scalar(node, paren); },
      },
      x.base());
}

}  // namespace

// Handles scalars here and leaves names, externals and type variables to simple_name. Call it only
// on nodes for which is_simple holds, since a composite node, even deep among the arguments, ends
// in the throwing case. With paren set, t applied to int gives (write_t Yojson.Safe.write_int).
std::string get_writer_name(const json_settings& p, const jmapping& x, bool paren) {
  return simple_name(x, "write_", paren,
                     overloaded{
                         [](const mp::Unit<reprs>& n, bool) {
                           // In these cases the repr_of call whose result is unused is a
                           // consistency check: a scalar paired with another kind's JSON
                           // representation throws instead of yielding a wrong function name.
                           repr_of<json::repr::Unit>(n.target_repr, "unit");
                           return std::string("Yojson.Safe.write_null");
                         },
                         [](const mp::Bool<reprs>& n, bool) {
                           repr_of<json::repr::Bool>(n.target_repr, "bool");
                           return std::string("Yojson.Safe.write_bool");
                         },
                         [](const mp::Int<reprs>& n, bool) {
                           repr_of<json::repr::Int>(n.target_repr, "int");
                           // The JSON side is only checked; the OCaml representation decides which
                           // function is named.
                           return int_writer(repr_of<repr::Int>(n.ocaml_repr, "int").kind);
                         },
                         [&](const mp::Float<reprs>& n, bool arg_paren) {
                           // The only scalar whose writer can be an application, hence the only
                           // case here that uses the parenthesis flag.
                           repr_of<repr::Float>(n.ocaml_repr, "float");
                           return float_writer(
                               p, repr_of<json::repr::Float>(n.target_repr, "float").repr,
                               arg_paren);
                         },
                         [](const mp::String<reprs>& n, bool) {
                           repr_of<json::repr::String>(n.target_repr, "string");
                           return std::string("Yojson.Safe.write_string");
                         },
                         [&](const mp::Abstract<reprs>& n, bool) {
                           repr_of<json::repr::Abstract>(n.target_repr, "abstract");
                           return abstract_writer(p);
                         },
                         [](const auto&, bool) -> std::string {
                           throw std::logic_error("Oj_emit.get_writer_name: not a simple node");
                         },
                     });
}

// Takes no settings because neither std_json nor a float's precision changes how a value is read.
// Each scalar reader is a single identifier, so the scalar cases ignore the parenthesis flag; only
// applied names and externals use it. The precondition is that of get_writer_name.
std::string get_reader_name(const jmapping& x, bool paren) {
  return simple_name(x, "read_", paren,
                     overloaded{
                         [](const mp::Unit<reprs>& n, bool) {
                           repr_of<json::repr::Unit>(n.target_repr, "unit");
                           return std::string("Ormelgen_runtime.Oj_run.read_null");
                         },
                         [](const mp::Bool<reprs>& n, bool) {
                           repr_of<json::repr::Bool>(n.target_repr, "bool");
                           return std::string("Ormelgen_runtime.Oj_run.read_bool");
                         },
                         [](const mp::Int<reprs>& n, bool) {
                           repr_of<json::repr::Int>(n.target_repr, "int");
                           return int_reader(repr_of<repr::Int>(n.ocaml_repr, "int").kind);
                         },
                         [](const mp::Float<reprs>& n, bool) {
                           // Unlike the writer, this does not look at whether the JSON form is Int
                           // or Float: read_number serves both.
                           repr_of<json::repr::Float>(n.target_repr, "float");
                           return std::string("Ormelgen_runtime.Oj_run.read_number");
                         },
                         [](const mp::String<reprs>& n, bool) {
                           repr_of<json::repr::String>(n.target_repr, "string");
                           return std::string("Ormelgen_runtime.Oj_run.read_string");
                         },
                         [](const mp::Abstract<reprs>& n, bool) {
                           repr_of<json::repr::Abstract>(n.target_repr, "abstract");
                           return std::string("Ormelgen_runtime.Oj_run.read_json");
                         },
                         [](const auto&, bool) -> std::string {
                           throw std::logic_error("Oj_emit.get_reader_name: not a simple node");
                         },
                     });
}

namespace {

// The left-hand side of a definition's function: `head` applied to the functions of its
// parameters' variables, each `prefix` and the variable's name ("write_t write__a").
std::string left_name(std::string head, std::string_view prefix,
                      const std::vector<std::string>& params) {
  // The variables must be spelled as simple_name spells a Tvar, prefix then name_of_var, because
  // the generated body refers to these bindings by that name. For a reader of t with parameters a
  // and b the result is read_t read__a read__b.
  for (const auto& v : params) {
    head += ' ';
    head += prefix;
    head += ox_emit::name_of_var(v);
  }
  return head;
}

}  // namespace

std::string get_left_writer_name(const std::string& name, const std::vector<std::string>& params) {
  return left_name("write_" + name, "write_", params);
}

std::string get_left_to_string_name(const std::string& name,
                                    const std::vector<std::string>& params) {
  // The parameters are writers, not string functions: the generated body applies the left-hand
  // name of write_ to them, so both left-hand sides must bind the same variables.
  return left_name("string_of_" + name, "write_", params);
}

std::string get_left_reader_name(const std::string& name, const std::vector<std::string>& params) {
  return left_name("read_" + name, "read_", params);
}

std::string get_left_of_string_name(const std::string& name,
                                    const std::vector<std::string>& params) {
  // Here the type's name comes first, as in t_of_string, while the parameters are still readers,
  // passed on to the type's reader in the generated body.
  return left_name(name + "_of_string", "read_", params);
}

// Guards the two naming functions, so it must agree with the nodes they accept. The composite
// kinds are listed one by one and the generic case answers true: a new composite kind not listed
// here would count as simple and then make the naming functions throw.
bool is_simple(const jmapping& x) {
  return std::visit(overloaded{
                        [](const mp::Name<reprs>& n) {
                          // A name without arguments is simple, as all_of is true on an empty
                          // range; one composite argument at any depth makes the whole application
                          // composite.
                          return std::all_of(n.args.begin(), n.args.end(),
                                             [](const auto& a) { return is_simple(*a); });
                        },
                        [](const mp::External<reprs>& e) {
                          return std::all_of(e.args.begin(), e.args.end(),
                                             [](const auto& a) { return is_simple(*a); });
                        },
                        [](const mp::Sum<reprs>&) { return false; },
                        [](const mp::Record<reprs>&) { return false; },
                        [](const mp::Tuple<reprs>&) { return false; },
                        [](const mp::List<reprs>&) { return false; },
                        [](const mp::Option<reprs>&) { return false; },
                        [](const mp::Nullable<reprs>&) { return false; },
                        [](const mp::Wrap<reprs>&) { return false; },
                        [](const auto&) { return true; },
                    },
                    x.base());
}

void write_named(code_text& out, const jmapping& x, std::string_view prefix,
                 const std::function<std::string(const jmapping&, bool paren)>& name_of,
                 const std::function<void(const jmapping&)>& write) {
  // The outermost name is asked for without parentheses; callers of the generated code add their
  // own around the expression.
  if (is_simple(x)) return out.emit("$name$"_code, {{"name", name_of(x, false)}});
  // Points into x, which stays alive for the whole call. Both branches that do not throw set it,
  // so it is not null when the template below runs.
  const std::vector<mp::ptr<reprs>>* args = nullptr;
  // The module stays empty for a Name, and the template then leaves out the dot too.
  std::string_view module, name;
  if (const auto* n = std::get_if<mp::Name<reprs>>(&x.base())) {
    name = n->name;
    args = &n->args;
  } else if (const auto* e = std::get_if<mp::External<reprs>>(&x.base())) {
    const auto& external = repr_of<repr::External>(e->ocaml_repr, "an external type");
    module = external.functions_module;
    name = external.type_name;
    args = &e->args;
  } else {
    // Scalars and type variables have already returned as simple, so only composite kinds such as
    // records or lists get here; they have no head to apply.
    throw std::logic_error("Oj_emit.write_named: not an application");
  }
  // Follows the head, so a simple argument is named with paren set, and a composite one, whose
  // code may be a function expression, is always enclosed in parentheses.
  const auto arg = [&](const jmapping& a) {
    if (is_simple(a)) return out.emit("$name$"_code, {{"name", name_of(a, true)}});
    out.emit(R"(
      (
        $code$
      )
    )"_code,
             {{"code", [&] { write(a); }}});
  };
  // For module M, type t, prefix write_ and one tuple argument, this gives M.write_t followed by
  // the tuple writer's code in parentheses. The arguments are written by a callback while the
  // template is being emitted, which puts them in place after the head and in order.
  out.emit(R"(
    $module$$dot$$prefix$$name$
      $args$
  )"_code,
           {{"module", module},
            {"dot", module.empty() ? "" : "."},
            {"prefix", prefix},
            {"name", name},
            {"args", [&] {
               for (const auto& a : *args) arg(*a);
             }}});
}

// Two independent choices meet here: the OCaml representation picks the list or array suffix, and
// the JSON representation picks between plain elements and key and value pairs.
void write_list_code(code_text& out, const json_settings& p, const mp::List<reprs>& l,
                     std::string_view prefix, const std::function<void(const jmapping&)>& write) {
  const std::string_view kind =
      repr_of<repr::List>(l.ocaml_repr, "a list").kind == ocaml::ocaml_list::Array ? "array"
                                                                                   : "list";
  // This Array is the JSON form, not the OCaml one tested above: an OCaml list held as a JSON
  // array gives write_list with prefix write_, and an OCaml array gives write_array.
  if (repr_of<json::repr::List>(l.target_repr, "a list").repr == json::json_list::Array)
    return write_run_call(out, fmt::format(FMT_COMPILE("{}{}"), prefix, kind),
                          [&] { write(*l.elt); });
  // The element may be a name standing for the pair type, so p.deref is needed to reach its key
  // and value. An OCaml array in this form gives, with prefix read_, read_assoc_array applied to
  // the key's code and then the value's.
  const auto [key, value] = ox_emit::get_assoc_type(p.deref, l.loc, l.elt);
  out.emit(R"(
    Ormelgen_runtime.Oj_run.$prefix$assoc_$kind$ (
      $key$
    ) (
      $value$
    )
  )"_code,
           {{"prefix", prefix}, {"kind", kind}, {"key", [&] { write(*key); }}, {"value", [&] {
                                                                                  write(*value);
                                                                                }}});
}

std::string make_json_string(const std::string& s) { return ormel::json_string_literal(s); }

}  // namespace ormelgen_emit::oj_emit

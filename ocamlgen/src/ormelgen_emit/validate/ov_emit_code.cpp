// The code of generated validators: expressions for names and scalars, function bodies for
// sums, records and tuples, the runtime's list and option walkers, and one binding per
// definition.
#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

#include "ormel/quote.h"
#include "ormelgen_emit/validate/ov_emit.h"
#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::ov_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
using indent::block;
using indent::line;
using ov_mapping::reprs;
using nodes = indent::nodes;

namespace {

const char* const trivial = "(fun _ _ -> None)";

nodes opt_validator(const std::optional<std::string>& v) {
  return {line(v ? *v : "fun _ _ -> None")};
}

std::string opt_validator_s(const std::optional<std::string>& v) {
  return v ? "( " + *v + " )" : trivial;
}

nodes prepend_validator(const std::optional<std::string>& v, nodes body) {
  if (!v) return body;
  return {line("match ( " + *v + " ) path x with"),
          block({line("| Some _ as err -> err"), line("| None ->"), block(std::move(body))})};
}

std::string prepend_validator_s(const std::string& v, const std::string& s) {
  return "(fun path x -> match ( " + v + " ) path x with | Some _ as err -> err | None -> (" + s +
         ") path x)";
}

nodes prepend_validator_f(const std::optional<std::string>& v, nodes body) {
  if (!v) return body;
  return {line("(fun path x ->"),
          block({line("(match ( " + *v + " ) path x with"),
                 block({line("| Some _ as err -> err"), line("| None -> ("),
                        block({block(std::move(body)), line(") path x")})}),
                 line(")")}),
          line(")")};
}

// The first error of the checks, in order; later checks do not run.
nodes forall(const nodes& checks, std::size_t from = 0) {
  if (from >= checks.size()) return {};
  if (from + 1 == checks.size()) return {checks[from]};
  return {
      line("match"), block({checks[from]}), line("with"),
      block({line("| Some _ as err -> err"), line("| None ->"), block(forall(checks, from + 1))})};
}

nodes function_form(nodes body) {
  return {indent::annot("fun", line("fun path x ->")), block(std::move(body))};
}

std::string call_text(const std::string& head, const std::vector<mp::ptr<reprs>>& args,
                      bool paren) {
  std::string s = head;
  for (const auto& a : args) s += " " + get_validator_name(*a, true);
  return paren && !args.empty() ? "(" + s + ")" : s;
}

nodes make_variant_validator(const std::string& tick, const mp::variant_mapping<reprs>& v) {
  const auto& cons = mapping::get<repr::Variant>(v.ocaml_repr).variant.cons;
  if (!v.arg) return {line("| " + tick + cons + " -> None")};
  // An inline record cannot leave its constructor, so it cannot be handed to a validator.
  if (std::holds_alternative<mp::Record<reprs>>(v.arg->base()))
    error::error(v.loc,
                 "Cannot validate a variant whose argument is an inline record "
                 "(not supported by OCaml); use a named record type instead");
  return {line("| " + tick + cons + " x ->"),
          block({line("("), block(make_validator(*v.arg)), line(") path x")})};
}

nodes make_record_validator(const std::vector<mp::field_mapping<reprs>>& fields,
                            ocaml::ocaml_record style) {
  const auto sep = ocaml::dot(style);
  nodes checks;
  for (const auto& f : fields) {
    if (f.target_repr.shallow) continue;
    const auto& name = mapping::get<repr::Field>(f.ocaml_repr).field.fname;
    checks.push_back(
        indent::inline_({line("("), block(make_validator(*f.value)),
                         line(") (`Field " + ormel::quote(name) + " :: path) x" + sep + name)}));
  }
  return forall(checks);
}

nodes make_tuple_validator(const std::vector<mp::cell_mapping<reprs>>& cells) {
  nodes checks;
  const int n = static_cast<int>(cells.size());
  for (int i = 0; i < n; ++i) {
    const auto& c = cells[static_cast<std::size_t>(i)];
    if (c.target_repr.shallow) continue;
    checks.push_back(indent::inline_({line("(let " + ox_emit::nth("x", i, n) + " = x in"),
                                      line("("), block(make_validator(*c.value)),
                                      line(fmt::format(") (`Index {} :: path) x", i)), line(")")}));
  }
  return forall(checks);
}

bool has_nodes_in(const std::vector<mp::ptr<reprs>>& args);

// Whether the validator of the node is made of layout nodes rather than a name: a composite
// type, or an application with such an argument, as in (int * string) ext.
bool has_nodes(const vmapping& node) {
  return std::visit(overloaded{
                        [](const mp::Name<reprs>& n) { return has_nodes_in(n.args); },
                        [](const mp::External<reprs>& n) { return has_nodes_in(n.args); },
                        [](const mp::Tvar<reprs>&) { return false; },
                        [](const auto& n) {
                          return !std::is_base_of_v<mp::scalar<reprs>, std::decay_t<decltype(n)>>;
                        },
                    },
                    node.base());
}

bool has_nodes_in(const std::vector<mp::ptr<reprs>>& args) {
  return std::any_of(args.begin(), args.end(), [](const auto& a) { return has_nodes(*a); });
}

// A validator applied to validators of its arguments, those made of nodes in place in
// parentheses.
nodes call_nodes(const std::string& head, const std::vector<mp::ptr<reprs>>& args) {
  nodes applied;
  for (const auto& a : args) {
    if (!has_nodes(*a)) {
      applied.push_back(line(get_validator_name(*a, true)));
      continue;
    }
    applied.push_back(line("("));
    applied.push_back(block(make_validator(*a)));
    applied.push_back(line(")"));
  }
  return {line(head), block(std::move(applied))};
}

nodes walker(const char* function, const vmapping& element) {
  return {line(std::string("Ormelgen_runtime.Ov_run.") + function + " ("),
          block(make_validator(element)), line(")")};
}

}  // namespace

std::string get_validator_name(const vmapping& node, bool paren) {
  return std::visit(
      overloaded{
          [&](const mp::Name<reprs>& n) {
            const auto s = call_text("validate_" + n.name, n.args, paren);
            if (!n.target_repr) return s;
            const auto& [v, shallow] = *n.target_repr;
            if (shallow) return opt_validator_s(v);
            return v ? prepend_validator_s(*v, s) : s;
          },
          [&](const mp::External<reprs>& n) {
            const auto& e = mapping::get<repr::External>(n.ocaml_repr);
            const auto s =
                call_text(e.functions_module + ".validate_" + e.type_name, n.args, paren);
            const auto& v = n.target_repr.validator;
            return v ? prepend_validator_s(*v, s) : s;
          },
          [&](const mp::Tvar<reprs>& n) { return "validate_" + ox_emit::name_of_var(n.name); },
          [&](const auto& n) -> std::string {
            using N = std::decay_t<decltype(n)>;
            if constexpr (std::is_base_of_v<mp::scalar<reprs>, N>) {
              const auto& v = n.target_repr.validator;
              // A check is a whole function text; as an argument it needs parentheses.
              if (v && paren) return "(" + *v + ")";
              return v ? *v : trivial;
            } else {
              throw std::logic_error("Ov_emit: a composite node has no validator name");
            }
          },
      },
      node.base());
}

std::string get_left_validator_name(const std::string& name,
                                    const std::vector<std::string>& params) {
  return ox_emit::left_name("validate_", name, params);
}

indent::nodes make_validator(const vmapping& node) {
  return std::visit(
      overloaded{
          [&](const mp::Sum<reprs>& s) {
            const auto& [v, shallow] = s.target_repr;
            if (shallow) return opt_validator(v);
            const auto tick = ocaml::tick(mapping::get<repr::Sum>(s.ocaml_repr).kind);
            nodes cases;
            for (const auto& variant : s.variants)
              cases.push_back(indent::inline_(make_variant_validator(tick, variant)));
            return function_form(prepend_validator(v, {line("match x with"), block(cases)}));
          },
          [&](const mp::Record<reprs>& r) {
            const auto& [v, shallow] = r.target_repr;
            if (shallow) return opt_validator(v);
            const auto style = mapping::get<repr::Record>(r.ocaml_repr).kind;
            return function_form(prepend_validator(v, make_record_validator(r.fields, style)));
          },
          [&](const mp::Tuple<reprs>& t) {
            const auto& [v, shallow] = t.target_repr;
            if (shallow) return opt_validator(v);
            return function_form(prepend_validator(v, make_tuple_validator(t.cells)));
          },
          [&](const mp::List<reprs>& l) {
            const auto& [v, shallow] = l.target_repr;
            if (shallow) return opt_validator(v);
            const bool array =
                mapping::get<repr::List>(l.ocaml_repr).kind == ocaml::ocaml_list::Array;
            return prepend_validator_f(v,
                                       walker(array ? "validate_array" : "validate_list", *l.elt));
          },
          [&](const mp::Option<reprs>& o) {
            const auto& [v, shallow] = o.target_repr;
            if (shallow) return opt_validator(v);
            return prepend_validator_f(v, walker("validate_option", *o.elt));
          },
          [&](const mp::Nullable<reprs>& o) {
            const auto& [v, shallow] = o.target_repr;
            if (shallow) return opt_validator(v);
            return prepend_validator_f(v, walker("validate_option", *o.elt));
          },
          [&](const mp::Wrap<reprs>& w) {
            const auto& [v, shallow] = w.target_repr;
            if (shallow) return opt_validator(v);
            return prepend_validator_f(v, make_validator(*w.elt));
          },
          [&](const mp::Name<reprs>& n) {
            if (!has_nodes(node)) return nodes{line(get_validator_name(node))};
            auto call = call_nodes("validate_" + n.name, n.args);
            if (!n.target_repr) return call;
            const auto& [v, shallow] = *n.target_repr;
            return shallow ? opt_validator(v) : prepend_validator_f(v, std::move(call));
          },
          [&](const mp::External<reprs>& n) {
            if (!has_nodes(node)) return nodes{line(get_validator_name(node))};
            const auto& e = mapping::get<repr::External>(n.ocaml_repr);
            return prepend_validator_f(
                n.target_repr.validator,
                call_nodes(e.functions_module + ".validate_" + e.type_name, n.args));
          },
          [&](const auto&) { return nodes{line(get_validator_name(node))}; },
      },
      node.base());
}

void write_ocaml_validator(std::string& out, const ormel::expand::type_origins& origins,
                           bool is_rec, bool is_first, const vdef& d,
                           const std::string& value_type) {
  const auto code = make_validator(*d.value);
  const auto name = get_left_validator_name(d.name, d.params);
  const auto poly = ox_emit::poly_type(is_rec, d.params, [&] {
    std::string type;
    append_validator_type(type, d.params, value_type, " ");
    return type;
  });
  const bool eta = is_rec && !ox_emit::is_lambda(code);
  // A polymorphic type annotates the value already.
  const bool annot = ox_emit::needs_type_annot(*d.value) && !poly;
  // The constraint is looked up only where it is written.
  const auto b = ox_emit::bind_function(eta, annot, "path",
                                        annot ? ox_emit::get_type_constraint(origins, d) : "");
  const auto keyword = ox_emit::get_let(is_rec, is_first).first;
  // The body printed in place one step deep.
  ox_emit::open_function_def(out, ox_emit::def_head(keyword, name + b.params, b.type_annot, poly));
  indent::to_buffer(out, code, 2, 2);
  ox_emit::close_function_def(out, b.application);
}

void make_ocaml_validate_impl(const ox_emit::settings& s, ox_emit::prepared<reprs>& p) {
  // Each definition's nodes are in an arena emptied once they are printed.
  indent::arena nodes;
  ox_emit::write_groups<reprs>(
      s, ocaml::target::Validate, p, std::make_shared<mapping::deref_table<reprs>>(),
      ox_emit::bodies_read::tops,
      [](ocaml::module_groups&& groups, const ov_mapping::group_taker& take) {
        ov_mapping::for_each_group(std::move(groups), take);
      },
      [&](bool is_rec, const std::vector<vdef>& defs,
          const ox_emit::value_type_fn<reprs>& value_type) {
        bool first = true;
        for (const auto& d : defs) {
          if (!d.value) continue;
          indent::arena::scope in(nodes);
          p.impl.write([&](std::string& text) {
            write_ocaml_validator(text, p.origins, is_rec, first, d, value_type(d));
          });
          first = false;
        }
      });
}

}  // namespace ormelgen_emit::ov_emit

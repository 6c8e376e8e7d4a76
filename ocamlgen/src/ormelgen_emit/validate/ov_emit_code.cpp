// The code of generated validators: expressions for names and scalars, function bodies for
// sums, records and tuples, the runtime's list and option walkers, and one binding per
// definition.
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <span>

#include "ormel/quote.h"
#include "ormelgen_emit/common/overloaded.h"
#include "ormelgen_emit/validate/ov_emit.h"

namespace ormelgen_emit::ov_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
using ov_mapping::reprs;
using check = mapping::opt_box<std::string>;

namespace {

// Carries its own parentheses, so it can stand as an argument as it is.
const char* const trivial = "(fun _ _ -> None)";

// A node with nothing to check below it: its own check, or none.
void write_own_check(code_text& out, const check& v) {
  // The text goes out without parentheses; the walkers, variant cases, fields and cells that nest
  // it put their own around it.
  out.emit("$check$"_code, {{"check", v ? std::string_view(*v) : "fun _ _ -> None"}});
}

std::string opt_validator_s(const check& v) { return v ? "( " + *v + " )" : trivial; }

// The one-line form of the own check followed by a named validator. With v "f" and s "validate_t",
// the generated function runs f on path and x, returns its error if there is one, and otherwise
// calls validate_t on the same two values.
std::string prepend_validator_s(const std::string& v, const std::string& s) {
  return "(fun path x -> match ( " + v + " ) path x with | Some _ as err -> err | None -> (" + s +
         ") path x)";
}

// The body of a function of (path, x), after the node's own check when it has one.
template <class WriteBody>
void write_checked_body(code_text& out, const check& v, const WriteBody& body) {
  // The text must land where path and x are already bound, since both the check and the body refer
  // to them by these names.
  if (!v) return body();
  out.emit(R"(
    match ( $check$ ) path x with
      | Some _ as err -> err
      | None ->
        $body$
  )"_code,
           {{"check", *v}, {"body", body}});
}

// A validator expression, after the node's own check when it has one.
template <class WriteValidator>
void write_checked_validator(code_text& out, const check& v, const WriteValidator& validator) {
  // Unlike a body, the result is a function expression of its own, so the check needs a new fun to
  // get hold of path and x before the inner validator is applied to them.
  if (!v) return validator();
  out.emit(R"(
    (fun path x ->
      (match ( $check$ ) path x with
        | Some _ as err -> err
        | None -> (
            $validator$
          ) path x
      )
    )
  )"_code,
           {{"check", *v}, {"validator", validator}});
}

// A sum, record or tuple checks its parts in a function of its own.
template <class WriteBody>
void write_function(code_text& out, const check& v, const WriteBody& body) {
  // Binds the names path and x that the variant cases, fields and cells rely on. The text starts
  // with fun even when the node has its own check, which writes_function counts on.
  out.emit(R"(
    fun path x ->
      $body$
  )"_code,
           {{"body", [&] { write_checked_body(out, v, body); }}});
}

// The first error of the checks, in order; later checks do not run.
template <class Part, class WriteCheck>
void write_first_error(code_text& out, std::span<const Part* const> parts,
                       const WriteCheck& write_check) {
  // Nothing is written for an empty list, which would leave the generated function without a body,
  // so a record or tuple that gets here needs at least one part to check.
  if (parts.empty()) return;
  // The last part needs no match, because its result is the result of the whole function.
  if (parts.size() == 1) return write_check(*parts.front());
  // Each further part nests in the None branch of the one before: for a, b and c the text matches
  // on a, then inside it on b, and ends with c alone.
  out.emit(R"(
    match
      $check$
    with
      | Some _ as err -> err
      | None ->
        $rest$
  )"_code,
           {{"check", [&] { write_check(*parts.front()); }},
            {"rest", [&] { write_first_error(out, parts.subspan(1), write_check); }}});
}

// The parts that something below can fail, whose checks a record or tuple makes.
template <class Part>
std::vector<const Part*> checked_parts(const std::vector<Part>& parts) {
  // Holds pointers into the caller's vector, which must outlive the result; the tuple writer also
  // works out a cell's index from them.
  std::vector<const Part*> checked;
  for (const auto& p : parts)
    if (!p.target_repr.shallow) checked.push_back(&p);
  return checked;
}

void write_variant_case(code_text& out, const std::string& tick,
                        const mp::variant_mapping<reprs>& v) {
  const auto& cons = mapping::get<repr::Variant>(v.ocaml_repr).variant.cons;
  // A constructor without an argument has nothing below it to check, but still needs its case in
  // the match.
  if (!v.arg) return out.emit("| $tick$$cons$ -> None"_code, {{"tick", tick}, {"cons", cons}});
  // An inline record cannot leave its constructor, so it cannot be handed to a validator.
  if (std::holds_alternative<mp::Record<reprs>>(v.arg->base()))
    error::error(v.loc,
                 "Cannot validate a variant whose argument is an inline record "
                 "(not supported by OCaml); use a named record type instead");
  // The pattern's x shadows the function's x, so the validator gets the constructor's argument.
  // The path is handed on unchanged: a variant adds no step to it.
  out.emit(R"(
    | $tick$$cons$ x ->
      (
        $validator$
      ) path x
  )"_code,
           {{"tick", tick}, {"cons", cons}, {"validator", [&] { write_validator(out, *v.arg); }}});
}

void write_sum_validator(code_text& out, const mp::Sum<reprs>& s) {
  const auto tick = ocaml::tick(mapping::get<repr::Sum>(s.ocaml_repr).kind);
  write_function(out, s.target_repr.validator, [&] {
    out.emit(R"(
      match$attr$ x with
        $cases$
    )"_code,
             {{"attr", ox_emit::variant_match_attr(s.variants)},
              {"cases", [&] {
                 // Every variant gets a case, including those whose argument cannot fail, so that
                 // the generated match covers the whole sum.
                 for (const auto& variant : s.variants) write_variant_case(out, tick, variant);
               }}});
  });
}

void write_record_validator(code_text& out, const mp::Record<reprs>& r) {
  const auto dot = ocaml::dot(mapping::get<repr::Record>(r.ocaml_repr).kind);
  const auto fields = checked_parts(r.fields);
  write_function(out, r.target_repr.validator, [&] {
    // Only the checked fields are visited, in the order of the definition, so the error reported
    // is that of the earliest failing field.
    write_first_error<mp::field_mapping<reprs>>(out, fields, [&](const auto& f) {
      const auto& name = mapping::get<repr::Field>(f.ocaml_repr).field.fname;
      // The step is put at the front of the path, so the innermost comes first: for field b of the
      // record in field a, the validator of b gets `Field "b" :: `Field "a" :: path.
      out.emit(R"(
        (
          $validator$
        ) (`Field $label$ :: path) x$dot$$name$
      )"_code,
               {{"validator", [&] { write_validator(out, *f.value); }},
                {"label", ormel::quote(name)},
                {"dot", dot},
                {"name", name}});
    });
  });
}

void write_tuple_validator(code_text& out, const mp::Tuple<reprs>& t) {
  const auto cells = checked_parts(t.cells);
  // The size of the whole tuple, not of the checked cells, since the pattern has to match every
  // position.
  const auto n = static_cast<int>(t.cells.size());
  write_function(out, t.target_repr.validator, [&] {
    write_first_error<mp::cell_mapping<reprs>>(out, cells, [&](const auto& c) {
      // The cells were filtered, so the position in that list is not the index in the tuple. It is
      // taken from the cell's address in t.cells instead: if only the third of three cells is
      // checked, i is 2. This works only while the cell is passed by reference.
      const auto i = static_cast<int>(&c - t.cells.data());
      // The outer parentheses end the scope of the let, so the check of the next cell sees x as
      // the whole tuple again.
      out.emit(R"(
        (let $pattern$ = x in
        (
          $validator$
        ) (`Index $index$ :: path) x
        )
      )"_code,
               {{"pattern", ox_emit::nth("x", i, n)},
                {"validator", [&] { write_validator(out, *c.value); }},
                {"index", i}});
    });
  });
}

// A walker of the runtime applied to the validator of the elements.
void write_walker(code_text& out, const check& v, std::string_view function,
                  const vmapping& element) {
  // The walker is given only the element validator; what remains is a function of the path and the
  // value, like other validators. The node's own check runs on the whole list, array or option
  // before its elements are visited.
  write_checked_validator(out, v, [&] {
    out.emit(R"(
      Ormelgen_runtime.Ov_run.$function$ (
        $validator$
      )
    )"_code,
             {{"function", function}, {"validator", [&] { write_validator(out, element); }}});
  });
}

// Declared ahead because it and has_code call each other, to find code at any depth of the
// arguments.
bool has_code_in(const std::vector<mp::ptr<reprs>>& args);

// Whether the validator of the node is written as code rather than as a name: a composite
// type, or an application with such an argument, as in (int * string) ext.
bool has_code(const vmapping& node) {
  return std::visit(overloaded{
                        [](const mp::Name<reprs>& n) { return has_code_in(n.args); },
                        [](const mp::External<reprs>& n) { return has_code_in(n.args); },
                        [](const mp::Tvar<reprs>&) { return false; },
                        [](const auto& n) {
                          // Whatever is not a scalar here is a composite. This has to agree with
                          // get_validator_name, which throws for the same nodes.
                          return !std::is_base_of_v<mp::scalar<reprs>, std::decay_t<decltype(n)>>;
                        },
                    },
                    node.base());
}

bool has_code_in(const std::vector<mp::ptr<reprs>>& args) {
  // False for no arguments, so a plain type name is written as a name.
  return std::any_of(args.begin(), args.end(), [](const auto& a) { return has_code(*a); });
}

// A validator applied to validators of its arguments, those written as code in place in
// parentheses.
void write_call(code_text& out, const check& v, const std::string& head,
                const std::vector<mp::ptr<reprs>>& args) {
  const auto write_arg = [&](const vmapping& a) {
    // Asking for the name of an argument that has code would throw, so this test comes first. The
    // name is requested with parentheses because it becomes a function argument.
    if (!has_code(a)) return out.emit("$name$"_code, {{"name", get_validator_name(a, true)}});
    out.emit(R"(
      (
        $validator$
      )
    )"_code,
             {{"validator", [&] { write_validator(out, a); }}});
  };
  // The own check goes in front of the whole application, not of the head, which still expects the
  // validators of its arguments.
  write_checked_validator(out, v, [&] {
    out.emit(R"(
      $head$
        $args$
    )"_code,
             {{"head", head}, {"args", [&] {
                                 for (const auto& a : args) write_arg(*a);
                               }}});
  });
}

// Arguments always ask for parentheses, while the outer call gets them only if it has arguments: a
// type t applied to u gives (validate_t validate_u) with paren set, but t alone stays validate_t.
std::string call_text(const std::string& head, const std::vector<mp::ptr<reprs>>& args,
                      bool paren) {
  std::string s = head;
  for (const auto& a : args) s.append(" ").append(get_validator_name(*a, true));
  return paren && !args.empty() ? "(" + s + ")" : s;
}

}  // namespace

std::string get_validator_name(const vmapping& node, bool paren) {
  return std::visit(
      overloaded{
          [&](const mp::Name<reprs>& n) {
            const auto s = call_text("validate_" + n.name, n.args, paren);
            if (!n.target_repr) return s;
            const auto& [v, shallow] = *n.target_repr;
            // Nothing below a shallow name can fail, so its validate_ function is not called: the
            // result is the own check, or the function that accepts everything.
            if (shallow) return opt_validator_s(v);
            return v ? prepend_validator_s(*v, s) : s;
          },
          [&](const mp::External<reprs>& n) {
            const auto& e = mapping::get<repr::External>(n.ocaml_repr);
            const auto s =
                call_text(e.functions_module + ".validate_" + e.type_name, n.args, paren);
            const auto& v = n.target_repr.validator;
            // No shallow test here, unlike for a name: the external module's function is called in
            // either case, with the own check, if any, in front of it.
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
              // Not reached from write_validator or write_call, which test has_code before they
              // ask for a name.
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

bool writes_function(const vmapping& node) {
  // Must stay in step with write_validator: true only for nodes that end up in write_function.
  // Shallow nodes count as false because their own check may be any expression, such as the name
  // of a function.
  return std::visit(overloaded{
                        [](const mp::Sum<reprs>& s) { return !s.target_repr.shallow; },
                        [](const mp::Record<reprs>& r) { return !r.target_repr.shallow; },
                        [](const mp::Tuple<reprs>& t) { return !t.target_repr.shallow; },
                        // Without a check of its own, a wrap's validator is its value's.
                        [](const mp::Wrap<reprs>& w) {
                          const auto& [v, shallow] = w.target_repr;
                          // A wrap with its own check also counts as false, so a recursive
                          // definition eta-expands it.
                          return !shallow && !v && writes_function(*w.elt);
                        },
                        [](const auto&) { return false; },
                    },
                    node.base());
}

void write_validator(code_text& out, const vmapping& node) {
  const auto name = [&] { out.emit("$name$"_code, {{"name", get_validator_name(node)}}); };
  std::visit(overloaded{
                 [&](const mp::Sum<reprs>& s) {
                   // A shallow node is not walked at all: its own check, or a function that
                   // returns None, is the whole validator. The composite cases below follow the
                   // same rule.
                   if (s.target_repr.shallow) return write_own_check(out, s.target_repr.validator);
                   write_sum_validator(out, s);
                 },
                 [&](const mp::Record<reprs>& r) {
                   if (r.target_repr.shallow) return write_own_check(out, r.target_repr.validator);
                   write_record_validator(out, r);
                 },
                 [&](const mp::Tuple<reprs>& t) {
                   if (t.target_repr.shallow) return write_own_check(out, t.target_repr.validator);
                   write_tuple_validator(out, t);
                 },
                 [&](const mp::List<reprs>& l) {
                   const auto& [v, shallow] = l.target_repr;
                   if (shallow) return write_own_check(out, v);
                   const bool array =
                       mapping::get<repr::List>(l.ocaml_repr).kind == ocaml::ocaml_list::Array;
                   // Lists and arrays differ only in the runtime function called; the element
                   // validator is written the same way for both.
                   write_walker(out, v, array ? "validate_array" : "validate_list", *l.elt);
                 },
                 [&](const mp::Option<reprs>& o) {
                   const auto& [v, shallow] = o.target_repr;
                   if (shallow) return write_own_check(out, v);
                   write_walker(out, v, "validate_option", *o.elt);
                 },
                 [&](const mp::Nullable<reprs>& o) {
                   const auto& [v, shallow] = o.target_repr;
                   if (shallow) return write_own_check(out, v);
                   // Nullable values go through the same runtime function as options.
                   write_walker(out, v, "validate_option", *o.elt);
                 },
                 [&](const mp::Wrap<reprs>& w) {
                   const auto& [v, shallow] = w.target_repr;
                   if (shallow) return write_own_check(out, v);
                   // The wrapped value's validator is used as it stands, with no step added to the
                   // path.
                   write_checked_validator(out, v, [&] { write_validator(out, *w.elt); });
                 },
                 [&](const mp::Name<reprs>& n) {
                   // Without code in the arguments the name text is complete, with the own check
                   // and the shallow case already handled by get_validator_name.
                   if (!has_code(node)) return name();
                   // Has to come before the call, or the arguments would be written out for a type
                   // in which nothing can fail.
                   if (n.target_repr && n.target_repr->shallow)
                     return write_own_check(out, n.target_repr->validator);
                   // A name without a target_repr has no check of its own, so the empty check
                   // leaves a plain call.
                   write_call(out, n.target_repr ? n.target_repr->validator : check(),
                              "validate_" + n.name, n.args);
                 },
                 [&](const mp::External<reprs>& n) {
                   if (!has_code(node)) return name();
                   const auto& e = mapping::get<repr::External>(n.ocaml_repr);
                   write_call(out, n.target_repr.validator,
                              e.functions_module + ".validate_" + e.type_name, n.args);
                 },
                 [&](const auto&) { name(); },
             },
             node.base());
}

// The validator's body is made in `body` first.
void write_ocaml_validator(code_text& out, code_text& body,
                           const ormel::expand::type_origins& origins, bool is_rec, bool is_first,
                           const vdef& d, const std::string& value_type) {
  const auto name = get_left_validator_name(d.name, d.params);
  const auto poly = ox_emit::poly_type(
      is_rec, d.params, [&] { return validate_function_type(d.params, value_type); });
  // OCaml rejects a let rec whose right side is an application that uses the name being defined,
  // as in let rec validate_t = validate_list (validate_t). Such a body gets explicit parameters
  // and is applied to them; one that already starts with fun does not need this.
  const bool eta = is_rec && !writes_function(*d.value);
  // A polymorphic type annotates the value already.
  const bool annot = ox_emit::needs_type_annot(*d.value) && !poly;
  // The constraint is looked up only where it is written.
  const auto b = ox_emit::bind_function(eta, annot, "path",
                                        annot ? ox_emit::get_type_constraint(origins, d) : "");
  // Depends on whether this is the first binding written for the group, so the caller must keep
  // is_first exact.
  const auto keyword = ox_emit::get_let(is_rec, is_first).first;
  // The buffer is shared between definitions, so the text of the previous one has to go before
  // this one is written.
  body.clear();
  write_validator(body, *d.value);
  ox_emit::write_function_def(out, keyword, name + b.params, b.type_annot, poly, body,
                              b.application);
}

void make_ocaml_validate_impl(const ox_emit::settings& s, ox_emit::prepared<reprs>& p) {
  // One definition's function at a time, its body in room reused from one to the next.
  auto body = ox_emit::function_body();
  ox_emit::write_groups<reprs>(
      s, ocaml::target::Validate, p, std::make_shared<mapping::deref_table<reprs>>(),
      ox_emit::bodies_read::tops,
      [](ocaml::module_groups&& groups, const ov_mapping::group_taker& take) {
        // The groups are moved in, so the mapping step can consume them as it goes; each mapped
        // group is handed to take.
        ov_mapping::for_each_group(std::move(groups), take);
      },
      [&](bool is_rec, const std::vector<vdef>& defs,
          const ox_emit::value_type_fn<reprs>& value_type) {
        bool first = true;
        for (const auto& d : defs) {
          // A definition without a value has nothing to validate and gets no function.
          if (!d.value) continue;
          p.impl.write_code([&](code_text& code) {
            write_ocaml_validator(code, body, p.origins, is_rec, first, d, value_type(d));
          });
          // Cleared only after a function has been written, so a skipped definition at the head of
          // a group does not use up the opening keyword.
          first = false;
        }
      });
}

}  // namespace ormelgen_emit::ov_emit

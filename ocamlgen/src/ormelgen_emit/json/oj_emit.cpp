// The entry point of the JSON modes: load, map the definitions as written (interface) and after
// expansion (functions), and write the interface and implementation texts.
#include "ormelgen_emit/json/oj_emit.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <exception>
#include <functional>
#include <memory>

namespace ormelgen_emit::oj_emit {

const ormel::annot::annot_schema& annot_schema() {
  static const auto schema = ocaml::annot_schema_of_target(ocaml::target::Json);
  return schema;
}

namespace {

// The function types of a definition's writer and reader, parameters first, for the polymorphic
// annotation of definitions with parameters in recursive groups.
template <class ParamType>
std::string function_type(const std::vector<std::string>& params, const ParamType& param_type,
                          const std::string& own) {
  std::string text;
  for (const auto& v : params) text.append("(").append(param_type("'" + v)).append(") -> ");
  return text + own;
}

// write_t and string_of_t. In a recursive group a writer that is not a syntactic function is
// eta-expanded; otherwise a record or classic sum gets its type on the left-hand side, unless a
// polymorphic type annotates the whole function. The writer's body is made in `body` first.
void write_ocaml_json_writer(code_text& out, code_text& body, const json_settings& p,
                             const ormel::expand::type_origins& origins, bool is_rec,
                             const std::pair<std::string, std::string>& lets, const jdef& d,
                             const std::string& value_type) {
  const auto tc = ox_emit::get_type_constraint(origins, d);
  const auto poly = ox_emit::poly_type(is_rec, d.params, [&] {
    return function_type(
        d.params, [](const std::string& v) { return "Buffer.t -> " + v + " -> unit"; },
        "Buffer.t -> " + value_type + " -> unit");
  });
  const bool annot = ox_emit::needs_type_annot(*d.value) && !poly;
  body.clear();
  const bool lambda = write_writer(body, p, *d.value, annot ? std::optional(tc) : std::nullopt);
  const auto b = ox_emit::bind_function(is_rec && !lambda, annot, "ob", tc);
  const auto name = get_left_writer_name(d.name, d.params);
  ox_emit::write_function_def(out, lets.first, name + b.params, b.type_annot, poly, body,
                              b.application);
  out.emit(R"(
    $and$ $to_string$ ?(len = 1024) x =
      let ob = Buffer.create len in
      $writer$ ob x;
      Buffer.contents ob
  )"_code,
           {{"and", lets.second},
            {"to_string", get_left_to_string_name(d.name, d.params)},
            {"writer", name}});
}

// read_t and t_of_string, eta-expanded and annotated under the writer's rules.
void write_ocaml_json_reader(code_text& out, code_text& body, const json_settings& p,
                             const ormel::expand::type_origins& origins, bool is_rec,
                             const std::pair<std::string, std::string>& lets, const jdef& d,
                             const std::string& value_type) {
  const auto tc = ox_emit::get_type_constraint(origins, d);
  const auto poly = ox_emit::poly_type(is_rec, d.params, [&] {
    return function_type(
        d.params,
        [](const std::string& v) { return "Yojson.Safe.lexer_state -> Lexing.lexbuf -> " + v; },
        "Yojson.Safe.lexer_state -> Lexing.lexbuf -> " + value_type);
  });
  const bool annot = ox_emit::needs_type_annot(*d.value) && !poly;
  body.clear();
  const bool lambda = write_reader(body, p, annot ? std::optional(tc) : std::nullopt, *d.value);
  const std::string extra = is_rec && !lambda ? " p lb" : "";
  const auto name = get_left_reader_name(d.name, d.params);
  ox_emit::write_function_def(out, lets.first, name + extra, std::nullopt, poly, body, extra);
  out.emit(
      R"(
    $and$ $of_string$ s =
      $preprocess$
      Ormelgen_runtime.Oj_run.of_string $reader$ s
  )"_code,
      {{"and", lets.second},
       {"of_string", get_left_of_string_name(d.name, d.params)},
       {"preprocess",
        [&] {
          if (p.preprocess_input)
            out.emit("let s = ( $preprocess$ ) s in"_code, {{"preprocess", *p.preprocess_input}});
        }},
       {"reader", d.params.empty() ? name : "(" + name + ")"}});
}

// A group's writers then its readers, each list one chain of bindings. Each definition's
// functions are written into the output as soon as they are made, their bodies made in `body`
// first, reused from one definition to the next.
void make_ocaml_json_group(const json_settings& p, const ormel::expand::type_origins& origins,
                           const std::function<std::string(const jdef&)>& value_type,
                           code_text& body, ox_emit::text_out& buffer, bool is_rec,
                           const std::vector<jdef>& defs) {
  for (const auto& write : {write_ocaml_json_writer, write_ocaml_json_reader}) {
    bool first = true;
    for (const auto& d : defs) {
      if (!d.value) continue;
      buffer.write_code([&](code_text& code) {
        write(code, body, p, origins, is_rec, ox_emit::get_let(is_rec, first), d, value_type(d));
      });
      first = false;
    }
  }
}

}  // namespace

// Each group's mapping is dropped once its functions are written (or, without functions, once
// mapped). The record creators dereference names of the group and of the groups before it,
// which the sort puts first: of those only the tops of the bodies are kept.
void interface_functions(const ox_emit::settings& s, const ocaml::module_groups& groups,
                         ocaml::target t, ox_emit::text_ahead& text, const intf_writer& write) {
  const auto tops = std::make_shared<mapping::deref_table<reprs>>();
  const auto deref = mapping::deref_over<reprs>(tops);
  oj_mapping::group_mapper map(t, {}, std::nullopt);
  for (const auto& [is_rec, items] : groups) {
    std::vector<jdef_group> defs;
    defs.emplace_back(is_rec, map(items));
    if (!s.with_fundefs) continue;
    if (s.with_create) mapping::add_tops(*tops, defs.back().second);
    text.add([&](std::string& buffer) { write(buffer, s.with_create, deref, defs); });
  }
}

void make_ocaml_files(const ox_emit::settings& s, bool std_json,
                      const std::optional<std::string>& unknown_field_handler_expr,
                      const std::optional<std::string>& preprocess_input) {
  ox_emit::ocaml_files files(s.output_base);
  auto prep = ox_emit::prepare<oj_mapping::reprs>(
      s, annot_schema(), ocaml::target::Json, files,
      [&](const ocaml::module_groups& groups, ox_emit::text_ahead& intf) {
        interface_functions(s, groups, ocaml::target::Json, intf,
                            [](std::string& buffer, bool with_create, const auto& deref,
                               const std::vector<jdef_group>& defs) {
                              make_ocaml_json_intf(with_create, deref, buffer, defs);
                            });
      });
  const auto tops = std::make_shared<mapping::deref_table<reprs>>();
  const json_settings p{mapping::deref_over<reprs>(tops), std_json, unknown_field_handler_expr,
                        s.force_defaults, preprocess_input};
  ox_emit::write_ocaml(files, prep.intf, prep.impl, [&] {
    auto body = ox_emit::function_body();
    oj_mapping::group_mapper map(ocaml::target::Json, prep.origins, std::move(prep.nulls));
    ox_emit::write_groups<reprs>(
        s, ocaml::target::Json, prep, tops, ox_emit::bodies_read::tops,
        ox_emit::group_by_group([&](const ormel::ast::module_body& items) { return map(items); }),
        [&](bool is_rec, const std::vector<jdef>& defs,
            const ox_emit::value_type_fn<reprs>& value_type) {
          make_ocaml_json_group(p, prep.origins, value_type, body, prep.impl, is_rec, defs);
        });
  });
}

}  // namespace ormelgen_emit::oj_emit

// The entry point of the Biniou modes: load, map the definitions as written and after
// expansion, check their hashes, and write the interface and implementation texts, the
// functions of each definition group bound as its writers, then its readers.
#include "ormelgen_emit/biniou/ob_emit.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "ormel/expand.h"
#include "ormelgen_emit/biniou/biniou.h"
#include "ormelgen_emit/biniou/hash_clash_check.h"

namespace ormelgen_emit::ob_emit {

namespace mp = mapping;

const ormel::annot::annot_schema& annot_schema() {
  static const auto schema = ocaml::annot_schema_of_target(ocaml::target::Biniou);
  return schema;
}

namespace {

// What every block of one expanded group sees.
struct group_context {
  context code;
  const ocaml_version& version;
  bool is_rec;
  // The type of a definition's values, for the polymorphic types of recursive groups.
  const std::function<std::string(const bdef&)>& value_type;
  // Where a definition's bodies are made (its writer's, or its two readers' and the code they
  // share), reused from one definition to the next.
  std::array<code_text, 3>& code_texts;
};

// A value that is a type variable, even under wraps, has no Biniou tag to write.
void check_has_tag(const bdef& d) {
  auto value = d.value;
  while (const auto* w = std::get_if<mp::Wrap<reprs>>(&value->base())) value = w->elt;
  if (std::holds_alternative<mp::Tvar<reprs>>(value->base()))
    error::error(d.loc,
                 "Cannot write or read in Biniou a type whose value is a type variable: it has "
                 "no Biniou tag of its own");
}

// The polymorphic type of one of the definition's functions in a recursive group: the
// functions of its parameters, then `before`, the type of the definition's values and `after`.
// None (and nothing of it made) outside recursive groups and without parameters.
std::optional<std::string> poly(const group_context& g, const bdef& d, bool writer,
                                std::string_view before, std::string_view after) {
  return ox_emit::poly_type(g.is_rec, d.params, [&] {
    return fmt::format(FMT_COMPILE("{}{}{}{}{}"), fmt::join(param_types(d.params, writer), " "),
                       d.params.empty() ? "" : " ", before, g.value_type(d), after);
  });
}

// Each definition's functions are written from their bodies, made first: whether a body is a
// function expression decides their heads.

void write_ocaml_biniou_writer(code_text& out, const group_context& g, bool is_first,
                               const bdef& d) {
  auto& code = g.code_texts[0];
  code.clear();
  check_has_tag(d);
  const auto [k1, k2] = ox_emit::get_let(g.is_rec, is_first);
  // Resolved through names and wraps: in a recursive group the tag may not be another tag of
  // the same let rec.
  const auto tag = get_biniou_tag(*mp::unwrap(g.code.deref, d.value));
  const bool lambda = write_writer(code, g.code, false, *d.value);
  const auto constraint = ox_emit::get_type_constraint(g.code.origins, d);
  const auto write_type = poly(g, d, true, "Bi_outbuf.t -> ", " -> unit");
  const bool eta = g.is_rec && !lambda;
  // A polymorphic type annotates the value already.
  const bool annotated = ox_emit::needs_type_annot(*d.value) && !write_type;
  std::string param, args;
  if (eta) {
    param = annotated ? " ob (x : " + constraint + ")" : " ob x";
    args = " ob x";
  }
  std::optional<std::string> type_annot;
  if (annotated) type_annot = "Bi_outbuf.t -> " + constraint + " -> unit";
  const auto write_untagged = get_left_writer_name(false, d.name, d.params);
  const auto write = get_left_writer_name(true, d.name, d.params);
  out.emit(
      R"(
    $let$ $name$_tag = $tag$
    $untagged$
    $tagged_head$
      Bi_io.write_tag ob $tag$;
      $write_untagged$ ob x
    $to_string_head$
      let ob = Bi_outbuf.create len in
      $write$ ob x;
      Bi_outbuf.contents ob
  )"_code,
      {{"let", k1},
       {"name", d.name},
       {"tag", tag},
       {"untagged",
        [&] {
          ox_emit::write_function_def(out, k2, write_untagged + param, type_annot, write_type, code,
                                      args);
        }},
       {"tagged_head", ox_emit::def_head(k2, write + " ob x", std::nullopt, write_type)},
       {"write_untagged", write_untagged},
       {"to_string_head",
        ox_emit::def_head(k2, get_left_to_string_name(d.name, d.params) + " ?(len = 1024) x",
                          std::nullopt, poly(g, d, true, "?len:int -> ", " -> string"))},
       {"write", write}});
}

void write_ocaml_biniou_reader(code_text& out, const group_context& g, bool is_first,
                               const bdef& d) {
  const auto [k1, k2] = ox_emit::get_let(g.is_rec, is_first);
  const auto selector_type = poly(g, d, false, "Bi_io.node_tag -> (Bi_inbuf.t -> ", ")");
  const auto read_type = poly(g, d, false, "Bi_inbuf.t -> ", "");
  std::optional<std::string> type_annot;
  if (ox_emit::needs_type_annot(*d.value) && !read_type)
    type_annot = ox_emit::get_type_constraint(g.code.origins, d);
  auto& [untagged, tagged, body] = g.code_texts;
  untagged.clear();
  tagged.clear();
  const auto r = write_readers(untagged, tagged, body, g.code, g.version, type_annot, *d.value);
  const auto x1 = g.is_rec && !r.untagged_lambda ? " tag" : "";
  const auto x2 = g.is_rec && !r.tagged_lambda ? " ib" : "";
  const auto read = get_left_reader_name(true, d.name, d.params);
  out.emit(
      R"(
    $untagged$
    $tagged$
    $of_string_head$
      $read$ (Bi_inbuf.from_string ?pos s)
  )"_code,
      {{"untagged",
        [&] {
          ox_emit::write_function_def(out, k1, get_left_reader_name(false, d.name, d.params) + x1,
                                      std::nullopt, selector_type, untagged, x1);
        }},
       {"tagged",
        [&] {
          ox_emit::write_function_def(out, k2, read + x2, std::nullopt, read_type, tagged, x2);
        }},
       {"of_string_head",
        ox_emit::def_head(k2, get_left_of_string_name(d.name, d.params) + " ?pos s", std::nullopt,
                          poly(g, d, false, "?pos:int -> string -> ", ""))},
       {"read", read}});
}

// All tags and writers of the group, then all its readers: a recursive group gives two
// recursive bindings.
void write_ocaml_biniou_impl(code_text& out, const group_context& g,
                             const std::vector<bdef>& defs) {
  std::vector<const bdef*> kept;
  for (const auto& d : defs) {
    if (d.value) kept.push_back(&d);
  }
  for (const auto& write : {write_ocaml_biniou_writer, write_ocaml_biniou_reader}) {
    for (std::size_t i = 0; i < kept.size(); ++i) write(out, g, i == 0, *kept[i]);
  }
}

// The interface's functions, from the definitions as written, whose mapping is dropped before
// the expanded definitions are mapped: the two mappings are never alive together. Each group's
// mapping is dropped once its functions are written (or, without functions, once checked). The
// record creators dereference names of the group and of the groups before it, which the sort
// puts first: of those only the tops of the bodies are kept.
void interface_functions(const ox_emit::settings& s, const ocaml::module_groups& groups,
                         ox_emit::text_ahead& text) {
  const auto tops = std::make_shared<mp::deref_table<reprs>>();
  const auto deref = mp::deref_over<reprs>(tops);
  xb_emit::hash_check clashes;
  for (const auto& [is_rec, items] : groups) {
    const auto defs = ob_mapping::defs_of_ormel_module(items, {});
    clashes.add(defs);
    if (!s.with_fundefs) continue;
    if (s.with_create) mp::add_tops(*tops, defs);
    text.add(
        [&](std::string& buffer) { make_ocaml_biniou_intf(s.with_create, buffer, deref, defs); });
  }
  clashes.raise_first();
}

// Whether some list of the expanded definitions is written as a table: a table's writer and
// reader read the fields of the record its elements name, wherever it is defined.
bool has_table(const ocaml::module_groups& groups) {
  std::vector<const ormel::ast::type_expr*> stack;
  for (const auto& [is_rec, items] : groups) {
    for (const auto& item : items) stack.push_back(item.def.expr.get());
  }
  while (!stack.empty()) {
    const auto* e = stack.back();
    stack.pop_back();
    if (!e) continue;
    if (const auto* l = std::get_if<ormel::ast::List>(e);
        l && biniou::get_biniou_list(l->annot) == biniou::biniou_list::Table)
      return true;
    ormel::ast::for_each_child(*e, [&](const ormel::ast::type_expr& c) { stack.push_back(&c); });
  }
  return false;
}

// The functions of the expanded definitions, a group at a time (`ox_emit::write_groups`): a
// table's writer and reader read the fields of the record its elements name, so when some list
// is a table the bodies are kept whole.
void write_impl(const ox_emit::settings& s, ox_emit::prepared<reprs>& p) {
  const auto reads = s.with_fundefs && has_table(p.trees) ? ox_emit::bodies_read::whole
                                                          : ox_emit::bodies_read::tops;
  const auto names = std::make_shared<mp::deref_table<reprs>>();
  const deref_fn deref = mp::deref_over<reprs>(names);
  std::array<code_text, 3> code_texts;
  ox_emit::write_groups<reprs>(
      s, ocaml::target::Biniou, p, names, reads,
      ox_emit::group_by_group([&](const ormel::ast::module_body& items) {
        return ob_mapping::defs_of_ormel_module(items, p.origins);
      }),
      [&](bool is_rec, const std::vector<bdef>& defs,
          const ox_emit::value_type_fn<reprs>& value_type) {
        // Written group by group, so that the text goes to its file as it is made.
        p.impl.write_code([&](code_text& out) {
          write_ocaml_biniou_impl(
              out, {{deref, p.origins}, s.ocaml_version, is_rec, value_type, code_texts}, defs);
        });
      });
}

}  // namespace

void make_ocaml_files(const ox_emit::settings& s) {
  ox_emit::ocaml_files files(s.output_base);
  auto p =
      ox_emit::prepare<reprs>(s, annot_schema(), ocaml::target::Biniou, files,
                              [&](const ocaml::module_groups& groups, ox_emit::text_ahead& intf) {
                                interface_functions(s, groups, intf);
                              });
  ox_emit::write_ocaml(files, p.intf, p.impl, [&] { write_impl(s, p); });
}

}  // namespace ormelgen_emit::ob_emit

// Biniou reader dispatch: the node-tag test and the readers of sums, tuples, lists and arrays,
// options, nullable and wrapped values and leaves; records are read in ob_emit_record_reader.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <stdexcept>
#include <string_view>

#include "ormelgen_emit/biniou/ob_emit.h"
#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::ob_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace brepr = biniou::repr;

namespace {

// Node tags of the Biniou format that generated readers test themselves, as they are written.
constexpr std::string_view array_tag = "19";
constexpr std::string_view tuple_tag = "20";
constexpr std::string_view record_tag = "21";
constexpr std::string_view num_variant_tag = "22";
constexpr std::string_view variant_tag = "23";
constexpr std::string_view table_tag = "25";

// The start of a reader of a body under the test of its tag, read here (tagged) or given by
// the caller (untagged); the body follows at the depth this returns.
int wrap_start(code_text& out, int depth, std::string_view tag, bool tagged) {
  if (tagged) {
    out.line(depth, "fun ib ->");
    out.line_of(depth + 2, "if Bi_io.read_tag ib <> ", tag,
                " then Ormelgen_runtime.Ob_run.read_error_at ib;");
    return depth + 2;
  }
  out.line(depth, "fun tag ->");
  out.line_of(depth + 2, "if tag <> ", tag, " then Ormelgen_runtime.Ob_run.read_error () else");
  out.line(depth + 4, "fun ib ->");
  return depth + 6;
}

void write_tagged_reader(code_text& out, int depth, const context& c,
                         const ocaml_version& version, const bmapping& m) {
  write_reader(out, depth, c, true, version, std::nullopt, m);
}

void write_variant_reader(code_text& out, int depth, const context& c,
                          const ocaml_version& version,
                          const std::optional<std::string>& type_annot, const std::string& prefix,
                          const mp::variant_mapping<reprs>& v) {
  const auto hash = biniou::hash_name(v.cons);
  const auto cons = prefix + mapping::get<repr::Variant>(v.ocaml_repr).variant.cons;
  if (!v.arg)
    return out.line(depth, FMT_COMPILE("| {}, false -> {}"), hash,
                    ox_emit::opt_annot(type_annot, cons));
  out.line(depth, FMT_COMPILE("| {}, true -> ({} ("), hash, cons);
  out.line(depth + 4, "(");
  write_tagged_reader(out, depth + 6, c, version, *v.arg);
  out.line(depth + 4, ") ib");
  out.line(depth + 2, FMT_COMPILE("){})"), ox_emit::insert_annot(type_annot));
}

void write_sum_body(code_text& out, int depth, const context& c, const ocaml_version& version,
                    const std::optional<std::string>& type_annot, const mp::Sum<reprs>& s) {
  const auto prefix = ocaml::tick(mapping::get<repr::Sum>(s.ocaml_repr).kind);
  out.line(depth, "Bi_io.read_hashtag ib (fun ib h has_arg ->");
  out.line(depth + 2, "match h, has_arg with");
  for (const auto& v : s.variants)
    write_variant_reader(out, depth + 4, c, version, type_annot, prefix, v);
  out.line(depth + 4, "| _ -> Ormelgen_runtime.Ob_run.unsupported_variant h has_arg");
  out.line(depth, ")");
}

// A stored tuple may lack its trailing cells that have defaults, and may hold cells beyond
// the known ones, which are skipped.
void write_tuple_reader(code_text& out, int depth, const context& c, const ocaml_version& version,
                        const std::vector<mp::cell_mapping<reprs>>& cells) {
  const int n = static_cast<int>(cells.size());
  std::vector<std::optional<std::string>> defaults;
  int min_length = 0;
  std::vector<std::string> required;
  for (int i = 0; i < n; ++i) {
    const auto* cell = mapping::get_if<repr::Cell>(&cells[static_cast<std::size_t>(i)].ocaml_repr);
    if (!cell) throw std::logic_error("Ob_emit.make_tuple_reader: not a cell");
    defaults.push_back(cell->field.default_);
    if (!cell->field.default_) {
      min_length = i + 1;
      required.push_back(std::to_string(i));
    }
  }
  out.line(depth, "let len = Bi_vint.read_uvint ib in");
  out.line(depth,
           FMT_COMPILE("if len < {} then Ormelgen_runtime.Ob_run.missing_tuple_fields len [ {} ];"),
           min_length, fmt::join(required, "; "));
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    out.line(depth, FMT_COMPILE("let x{} ="), i);
    if (i < min_length) {
      out.line(depth + 2, "(");
      write_tagged_reader(out, depth + 4, c, version, *cells[static_cast<std::size_t>(i)].value);
      out.line(depth + 2, ") ib");
    } else {
      out.line(depth + 2, FMT_COMPILE("if len >= {} then ("), i + 1);
      write_tagged_reader(out, depth + 4, c, version, *cells[static_cast<std::size_t>(i)].value);
      out.line(depth + 2, ") ib");
      out.line(depth + 2, "else");
      out.line(depth + 4, *defaults[static_cast<std::size_t>(i)]);
    }
    out.line(depth, "in");
    names.push_back(fmt::format(FMT_COMPILE("x{}"), i));
  }
  out.line(depth, FMT_COMPILE("for i = {} to len - 1 do Ormelgen_runtime.Ob_run.skip ib done;"),
           n);
  out.line(depth, FMT_COMPILE("({})"), fmt::join(names, ", "));
}

void write_option_body(code_text& out, int depth, const context& c, const ocaml_version& version,
                       const bmapping& elt) {
  out.line(depth, "match Char.code (Bi_inbuf.read_char ib) with");
  out.line(depth + 2, "| 0 -> None");
  out.line(depth + 2, "| 0x80 ->");
  out.line(depth + 4, "Some (");
  out.line(depth + 6, "(");
  write_tagged_reader(out, depth + 8, c, version, elt);
  out.line(depth + 6, ")");
  out.line(depth + 8, "ib");
  out.line(depth + 4, ")");
  out.line(depth + 2, "| _ -> Ormelgen_runtime.Ob_run.read_error_at ib");
}

// A list stored as a table is also read from an array: one body per accepted tag. The array's
// body is made first, as its failures come first.
void write_table_list_reader(code_text& out, int depth, const context& c, bool tagged,
                             const ocaml_version& version, const mp::List<reprs>& l,
                             ocaml::ocaml_list kind) {
  const bool array = kind == ocaml::ocaml_list::Array;
  const int body = depth + 6;
  code_text array_body;
  array_body.line(body, array ? "Ormelgen_runtime.Ob_run.read_array_value ("
                              : "Ormelgen_runtime.Ob_run.read_list_value (");
  write_reader(array_body, body + 2, c, false, version, std::nullopt, *l.elt);
  array_body.line(body, ") ib");
  const int cases = tagged ? depth + 4 : depth + 2;
  if (tagged) {
    out.line(depth, "fun ib ->");
    out.line(depth + 2, "match Bi_io.read_tag ib with");
  } else {
    out.line(depth, "function");
  }
  const auto one_case = [&](std::string_view tag, const auto& write_body) {
    out.line_of(cases, "| ", tag, " -> ");
    if (!tagged) out.line(depth + 4, "(fun ib ->");
    write_body();
    if (!tagged) out.line(depth + 4, ")");
  };
  one_case(table_tag, [&] { write_table_reader(out, body, c, version, l.loc, kind, l.elt); });
  one_case(array_tag, [&] { out.append(array_body, 0); });
  out.line(cases, tagged ? "| _ -> Ormelgen_runtime.Ob_run.read_error_at ib"
                         : "| _ -> Ormelgen_runtime.Ob_run.read_error ()");
}

void write_list_reader(code_text& out, int depth, const context& c, bool tagged,
                       const ocaml_version& version, const mp::List<reprs>& l) {
  const auto kind = mapping::get<repr::List>(l.ocaml_repr).kind;
  if (mapping::get<brepr::List>(l.target_repr).kind == biniou::biniou_list::Table)
    return write_table_list_reader(out, depth, c, tagged, version, l, kind);
  const bool array = kind == ocaml::ocaml_list::Array;
  const char* function = array ? (tagged ? "read_array" : "get_array_reader")
                               : (tagged ? "read_list" : "get_list_reader");
  out.line(depth, FMT_COMPILE("Ormelgen_runtime.Ob_run.{} ("), function);
  write_reader(out, depth + 2, c, false, version, std::nullopt, *l.elt);
  out.line(depth, ")");
}

// The tag of the nodes read under a tag test, with their body after it.
std::optional<std::string_view> body_tag(const bmapping& m) {
  using tag = std::optional<std::string_view>;
  return std::visit(overloaded{
                        [](const mp::Sum<reprs>&) -> tag { return variant_tag; },
                        [](const mp::Record<reprs>&) -> tag { return record_tag; },
                        [](const mp::Tuple<reprs>&) -> tag { return tuple_tag; },
                        [](const mp::Option<reprs>&) -> tag { return num_variant_tag; },
                        [](const mp::Nullable<reprs>&) -> tag { return num_variant_tag; },
                        [](const auto&) -> tag { return std::nullopt; },
                    },
                    m.base());
}

// The body read under the tag test, for the nodes that have a body_tag.
void write_body(code_text& out, int depth, const context& c, const ocaml_version& version,
                const std::optional<std::string>& type_annot, const bmapping& m) {
  std::visit(
      overloaded{
          [&](const mp::Sum<reprs>& s) { write_sum_body(out, depth, c, version, type_annot, s); },
          [&](const mp::Record<reprs>& r) {
            if (mapping::get<repr::Record>(r.ocaml_repr).kind == ocaml::ocaml_record::Object)
              error::error(r.loc, "Sorry, OCaml objects are not supported");
            write_record_reader(out, depth, c, version, type_annot, r.fields);
          },
          [&](const mp::Tuple<reprs>& t) { write_tuple_reader(out, depth, c, version, t.cells); },
          [&](const mp::Option<reprs>& o) { write_option_body(out, depth, c, version, *o.elt); },
          [&](const mp::Nullable<reprs>& o) {
            write_option_body(out, depth, c, version, *o.elt);
          },
          [](const auto&) { throw std::logic_error("Ob_emit: no body under a tag"); },
      },
      m.base());
}

}  // namespace

readers write_readers(code_text& untagged, code_text& tagged, code_text& body, int depth,
                      const context& c, const ocaml_version& version,
                      const std::optional<std::string>& type_annot, const bmapping& m) {
  body.clear();
  const auto tag = body_tag(m);
  if (!tag) {
    const bool first = write_reader(untagged, depth, c, false, version, type_annot, m);
    return {first, write_reader(tagged, depth, c, true, version, type_annot, m), 0, 0};
  }
  // Both readers hold the one body, made at the tagged reader's depth.
  write_body(body, depth + 2, c, version, type_annot, m);
  return {true, true, wrap_start(untagged, depth, *tag, false) - (depth + 2),
          wrap_start(tagged, depth, *tag, true) - (depth + 2)};
}

bool write_reader(code_text& out, int depth, const context& c, bool tagged,
                  const ocaml_version& version, const std::optional<std::string>& type_annot,
                  const bmapping& m) {
  if (const auto tag = body_tag(m)) {
    write_body(out, wrap_start(out, depth, *tag, tagged), c, version, type_annot, m);
    return true;
  }
  return std::visit(overloaded{
                        [&](const mp::List<reprs>& l) {
                          write_list_reader(out, depth, c, tagged, version, l);
                          return false;
                        },
                        [&](const mp::Wrap<reprs>& w) {
                          const auto& wrap = mapping::get<repr::Wrap>(w.ocaml_repr).wrap;
                          if (!wrap)
                            return write_reader(out, depth, c, tagged, version, std::nullopt,
                                                *w.elt);
                          out.line(depth, tagged ? "fun ib ->" : "fun tag ib ->");
                          out.line(depth + 2, FMT_COMPILE("( {} ) (("), wrap->wrap);
                          write_reader(out, depth + 4, c, tagged, version, std::nullopt, *w.elt);
                          out.line(depth + 2, tagged ? ") ib)" : ") tag ib)");
                          return false;
                        },
                        [&](const mp::Abstract<reprs>&) -> bool {
                          throw std::logic_error("Ob_emit.make_reader: abstract");
                        },
                        [&](const auto&) {
                          write_leaf(out, depth, reader_name{m, tagged});
                          return false;
                        },
                    },
                    m.base());
}

}  // namespace ormelgen_emit::ob_emit

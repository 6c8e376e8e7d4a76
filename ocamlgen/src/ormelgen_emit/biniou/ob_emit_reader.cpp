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
// Options and nullable values both come under this tag, and write_body gives them the same body.
constexpr std::string_view num_variant_tag = "22";
constexpr std::string_view variant_tag = "23";
// Not given by body_tag: a list stored as a table is accepted under two tags, so its reader
// matches on the tag itself.
constexpr std::string_view table_tag = "25";

// A reader of a body under the test of its tag, read here (tagged) or given by the caller
// (untagged). The body is code written here or written already.
template <class Body>
void write_tag_test(code_text& out, std::string_view tag, bool tagged, const Body& body) {
  // The tagged form takes the tag from the buffer before the body runs, so the body starts just
  // after it. The body may use ib freely, as both forms bind that name.
  if (tagged)
    return out.emit(R"(
      fun ib ->
        if Bi_io.read_tag ib <> $tag$ then Ormelgen_runtime.Ob_run.read_error_at ib;
        $body$
    )"_code,
                    {{"tag", tag}, {"body", body}});
  // The tag is tested before the function of ib is returned. A caller that applies the reader to a
  // tag once and keeps the result, as the table reader does for a column, pays for the test once
  // and not at each value.
  out.emit(R"(
    fun tag ->
      if tag <> $tag$ then Ormelgen_runtime.Ob_run.read_error () else
        fun ib ->
          $body$
  )"_code,
           {{"tag", tag}, {"body", body}});
}

// A tagged reader applied to the input buffer.
void write_tagged_reader(code_text& out, const context& c, const ocaml_version& version,
                         const bmapping& m) {
  // The parentheses are needed: a reader may start with "fun ib ->", and without them the final ib
  // would become part of its body.
  out.emit(R"(
    (
      $read$
    ) ib
  )"_code,
           {{"read", [&] { write_reader(out, c, true, version, std::nullopt, m); }}});
}

// Writes one case of the match in write_sum_body. The case tests the hash and the argument flag
// together, so a known variant stored with an argument it should not have, or without one it
// needs, falls to the unsupported_variant case.
void write_variant_reader(code_text& out, const context& c, const ocaml_version& version,
                          const std::optional<std::string>& type_annot, const std::string& prefix,
                          const mp::variant_mapping<reprs>& v) {
  // The hash comes from the name in the mapping and the constructor from its OCaml side, so the
  // two may differ.
  const auto hash = biniou::hash_name(v.cons);
  const auto cons = prefix + mapping::get<repr::Variant>(v.ocaml_repr).variant.cons;
  if (!v.arg)
    return out.emit("| $hash$, false -> $cons$"_code,
                    {{"hash", hash}, {"cons", ox_emit::opt_annot(type_annot, cons)}});
  out.emit(R"(
    | $hash$, true -> ($cons$ (
        $read$
      )$annot$)
  )"_code,
           {{"hash", hash},
            {"cons", cons},
            {"read", [&] { write_tagged_reader(out, c, version, *v.arg); }},
            {"annot", ox_emit::insert_annot(type_annot)}});
}

// The hash of each variant is a literal in the generated match. The wildcard comes last and keeps
// the match valid even for a sum without variants.
void write_sum_body(code_text& out, const context& c, const ocaml_version& version,
                    const std::optional<std::string>& type_annot, const mp::Sum<reprs>& s) {
  const auto prefix = ocaml::tick(mapping::get<repr::Sum>(s.ocaml_repr).kind);
  out.emit(R"(
    Bi_io.read_hashtag ib (fun ib h has_arg ->
      match h, has_arg with
        $variants$
        | _ -> Ormelgen_runtime.Ob_run.unsupported_variant h has_arg
    )
  )"_code,
           {{"variants", [&] {
               for (const auto& v : s.variants)
                 write_variant_reader(out, c, version, type_annot, prefix, v);
             }}});
}

// A stored tuple may lack its trailing cells that have defaults, and may hold cells beyond
// the known ones, which are skipped.
void write_tuple_reader(code_text& out, const context& c, const ocaml_version& version,
                        const std::vector<mp::cell_mapping<reprs>>& cells) {
  const int n = static_cast<int>(cells.size());
  std::vector<std::optional<std::string>> defaults;
  // One past the last cell without a default, not the number of such cells. If only cells 1 and 3
  // of four have defaults, min_length is 3 and required holds 0 and 2. The default of cell 1 is
  // then never used, because a tuple long enough to hold cell 2 holds cell 1 too.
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
  const auto write_cell = [&](int i) {
    const auto& value = *cells[static_cast<std::size_t>(i)].value;
    // The length test has already passed for these cells, so they are read with no test of their
    // own.
    if (i < min_length)
      return out.emit(
          R"(
        let x$i$ =
          $read$
        in
      )"_code,
          {{"i", i}, {"read", [&] { write_tagged_reader(out, c, version, value); }}});
    // Cell i is stored only if len is at least i + 1: with four cells, cell 3 is read when len is
    // 4 or more and takes its default when len is 3. The default is present here, since min_length
    // lies past the last cell that lacks one.
    out.emit(R"(
      let x$i$ =
        if len >= $length$ then (
          $read$
        ) ib
        else
          $default$
      in
    )"_code,
             {{"i", i},
              {"length", i + 1},
              {"read", [&] { write_reader(out, c, true, version, std::nullopt, value); }},
              {"default", *defaults[static_cast<std::size_t>(i)]}});
  };
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(fmt::format(FMT_COMPILE("x{}"), i));
  // The cells are bound by nested lets, which fixes the order in which they take bytes from the
  // buffer; OCaml leaves the evaluation order inside a tuple expression open. The closing loop
  // skips what is left: with n = 4 and len = 6 it runs for 4 and 5, and with len = 3 it does not
  // run.
  out.emit(R"(
    let len = Bi_vint.read_uvint ib in
    if len < $min_length$ then Ormelgen_runtime.Ob_run.missing_tuple_fields len [ $required$ ];
    $cells$
    for i = $n$ to len - 1 do Ormelgen_runtime.Ob_run.skip ib done;
    ($names$)
  )"_code,
           {{"min_length", min_length},
            {"required", fmt::format("{}", fmt::join(required, "; "))},
            {"cells",
             [&] {
               for (int i = 0; i < n; ++i) write_cell(i);
             }},
            {"n", n},
            {"names", fmt::format("{}", fmt::join(names, ", "))}});
}

void write_option_body(code_text& out, const context& c, const ocaml_version& version,
                       const bmapping& elt) {
  // One byte follows the tag: 0 for None, or 0x80 for Some, with the value after it. The element
  // is read by a tagged reader, so the value carries its own tag.
  out.emit(R"(
    match Char.code (Bi_inbuf.read_char ib) with
      | 0 -> None
      | 0x80 ->
        Some (
          (
            $read$
          )
            ib
        )
      | _ -> Ormelgen_runtime.Ob_run.read_error_at ib
  )"_code,
           {{"read", [&] { write_reader(out, c, true, version, std::nullopt, elt); }}});
}

// The case of each tag that a table is read from; the arrows keep the blank that follows them.
constexpr std::string_view table_case = "| 25 -> ";
constexpr std::string_view array_case = "| 19 -> ";
// Two characters from position 2 are the tag of a case: "| 25 -> " gives "25". A tag changed in
// one place only, or one that is not two digits long, stops the build.
static_assert(table_case.substr(2, 2) == table_tag && array_case.substr(2, 2) == array_tag);

// A list stored as a table is also read from an array: one body per accepted tag. The array's
// body is made first, as its failures come first.
void write_table_list_reader(code_text& out, const context& c, bool tagged,
                             const ocaml_version& version, const mp::List<reprs>& l,
                             ocaml::ocaml_list kind) {
  code_text array_body;
  // The element is written to array_body, the text being emitted here, and not to out, which stays
  // untouched until this body is complete.
  array_body.emit(
      R"(
    Ormelgen_runtime.Ob_run.$read$ (
      $elt$
    ) ib
  )"_code,
      {{"read", kind == ocaml::ocaml_list::Array ? "read_array_value" : "read_list_value"},
       {"elt", [&] { write_reader(array_body, c, false, version, std::nullopt, *l.elt); }}});
  // Runs when the template reaches its placeholder, so the table reader lands inside whichever of
  // the two forms below is written. The list's location is passed on for the error raised when the
  // element is not a record.
  const auto table = [&] { write_table_reader(out, c, version, l.loc, kind, l.elt); };
  if (tagged)
    return out.emit(R"(
      fun ib ->
        match Bi_io.read_tag ib with
          $table_case$
            $table$
          $array_case$
            $array$
          | _ -> Ormelgen_runtime.Ob_run.read_error_at ib
    )"_code,
                    {{"table_case", table_case},
                     {"table", table},
                     {"array_case", array_case},
                     {"array", array_body}});
  // As in write_tag_test, the tag is matched before the buffer is asked for, so each case gives a
  // function of ib.
  out.emit(R"(
    function
      $table_case$
        (fun ib ->
          $table$
        )
      $array_case$
        (fun ib ->
          $array$
        )
      | _ -> Ormelgen_runtime.Ob_run.read_error ()
  )"_code,
           {{"table_case", table_case},
            {"table", table},
            {"array_case", array_case},
            {"array", array_body}});
}

void write_list_reader(code_text& out, const context& c, bool tagged, const ocaml_version& version,
                       const mp::List<reprs>& l) {
  // The OCaml side chooses between list and array, the Biniou side between array and table
  // storage. The choices are independent, so a table can be read into either.
  const auto kind = mapping::get<repr::List>(l.ocaml_repr).kind;
  if (mapping::get<brepr::List>(l.target_repr).kind == biniou::biniou_list::Table)
    return write_table_list_reader(out, c, tagged, version, l, kind);
  const bool array = kind == ocaml::ocaml_list::Array;
  // The element's reader is untagged in both forms, because a Biniou array stores one tag for all
  // its elements instead of one at each.
  out.emit(R"(
    Ormelgen_runtime.Ob_run.$read$ (
      $elt$
    )
  )"_code,
           {{"read", array ? (tagged ? "read_array" : "get_array_reader")
                           : (tagged ? "read_list" : "get_list_reader")},
            {"elt", [&] { write_reader(out, c, false, version, std::nullopt, *l.elt); }}});
}

// The tag of the nodes read under a tag test, with their body after it.
std::optional<std::string_view> body_tag(const bmapping& m) {
  using tag = std::optional<std::string_view>;
  // These cases must match those of write_body: a node given a tag here without a body there
  // throws. Lists, wrapped values and leaves give no tag, and write_reader handles them itself.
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
void write_body(code_text& out, const context& c, const ocaml_version& version,
                const std::optional<std::string>& type_annot, const bmapping& m) {
  // The type annotation matters to sums and records only; the other bodies do not take it.
  std::visit(overloaded{
                 [&](const mp::Sum<reprs>& s) { write_sum_body(out, c, version, type_annot, s); },
                 [&](const mp::Record<reprs>& r) {
                   // The record reader ends in a record expression, which cannot build an object.
                   if (mapping::get<repr::Record>(r.ocaml_repr).kind == ocaml::ocaml_record::Object)
                     error::error(r.loc, "Sorry, OCaml objects are not supported");
                   write_record_reader(out, c, version, type_annot, r.fields);
                 },
                 [&](const mp::Tuple<reprs>& t) { write_tuple_reader(out, c, version, t.cells); },
                 [&](const mp::Option<reprs>& o) { write_option_body(out, c, version, *o.elt); },
                 [&](const mp::Nullable<reprs>& o) { write_option_body(out, c, version, *o.elt); },
                 [](const auto&) { throw std::logic_error("Ob_emit: no body under a tag"); },
             },
             m.base());
}

}  // namespace

// Writes both forms of one reader. The body is generated once and copied into each, so body must
// be a different text from the other two. The flags are those that write_reader returns for each
// form.
readers write_readers(code_text& untagged, code_text& tagged, code_text& body, const context& c,
                      const ocaml_version& version, const std::optional<std::string>& type_annot,
                      const bmapping& m) {
  body.clear();
  const auto tag = body_tag(m);
  if (!tag) {
    // These nodes share no body: a list, for one, calls read_list when tagged and get_list_reader
    // when not, so each form is generated in full.
    const bool first = write_reader(untagged, c, false, version, type_annot, m);
    return {first, write_reader(tagged, c, true, version, type_annot, m)};
  }
  write_body(body, c, version, type_annot, m);
  write_tag_test(untagged, *tag, false, body);
  write_tag_test(tagged, *tag, true, body);
  return {true, true};
}

// Returns true for the nodes that have a body_tag. Lists, leaves and values with wrap code give
// false, even where their text starts with "fun", and a Wrap without such code passes on its
// element's answer.
bool write_reader(code_text& out, const context& c, bool tagged, const ocaml_version& version,
                  const std::optional<std::string>& type_annot, const bmapping& m) {
  if (const auto tag = body_tag(m)) {
    write_tag_test(out, *tag, tagged, [&] { write_body(out, c, version, type_annot, m); });
    return true;
  }
  return std::visit(
      overloaded{
          [&](const mp::List<reprs>& l) {
            write_list_reader(out, c, tagged, version, l);
            return false;
          },
          [&](const mp::Wrap<reprs>& w) {
            const auto& wrap = mapping::get<repr::Wrap>(w.ocaml_repr).wrap;
            // With nothing to apply, the element's reader stands in for the wrapped one.
            if (!wrap) return write_reader(out, c, tagged, version, std::nullopt, *w.elt);
            // The parameters are both bound and passed on: the untagged form is "fun tag ib ->"
            // with the inner reader applied to tag ib. Given the tag alone it does nothing yet, so
            // the inner tag test waits for the buffer.
            out.emit(
                R"(
                            fun $params$ ->
                              ( $wrap$ ) ((
                                $read$
                              ) $params$)
                          )"_code,
                {{"params", tagged ? "ib" : "tag ib"},
                 {"wrap", wrap->wrap},
                 {"read", [&] { write_reader(out, c, tagged, version, std::nullopt, *w.elt); }}});
            return false;
          },
          [&](const mp::Abstract<reprs>&) -> bool {
            throw std::logic_error("Ob_emit.make_reader: abstract");
          },
          [&](const auto&) {
            // Sums, records, tuples and options would match this case too, but the body_tag branch
            // has already returned for them.
            write_leaf(out, reader_name{m, tagged});
            return false;
          },
      },
      m.base());
}

}  // namespace ormelgen_emit::ob_emit

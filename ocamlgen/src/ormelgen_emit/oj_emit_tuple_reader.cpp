// JSON tuple readers: the body of `fun p lb -> ...` that reads a JSON array or a parenthesised
// list cell by cell; trailing cells with defaults may be left out, extra cells are dropped.
#include <fmt/compile.h>
#include <fmt/format.h>

#include "ormel/import.h"
#include "ormelgen_emit/oj_emit.h"

namespace ormelgen_emit::oj_emit {

using indent::block;
using indent::inline_;
using indent::line;
using indent::seq;

namespace {

// The default comes from the OCaml side of the cell, so its text is an OCaml expression.
std::optional<std::string> cell_default(const mapping::cell_mapping<reprs>& c) {
  return repr_of<ocaml::repr::Cell>(c.ocaml_repr, "a cell").field.default_;
}

// The cells before this position are required, those from it on all have defaults. A tuple
// whose cells all have defaults has no required cell, in JSON as in Biniou.
std::size_t min_length(const std::vector<mapping::cell_mapping<reprs>>& cells) {
  std::size_t min = 0;
  // The result is one past the last cell without a default. With cells a, b = 0, c the minimum is
  // 3, so b must be present even though it has a default.
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (!cell_default(cells[i])) min = i + 1;
  return min;
}

// Left open on purpose: the user must add the "with Yojson.End_of_tuple" handler and the closing
// parenthesis, which differ in layout between the two uses.
const code sep_or_end =
    seq(line("(try"), block(seq(line("Yojson.Safe.read_space p lb;"),
                                line("Yojson.Safe.read_tuple_sep2 p std_tuple lb;"))));

// Binds cell i in one of three ways, by its position. With min = 2 and four cells, x0 must be
// followed by a separator, x1 may be the last, and x2 and x3 may be absent.
code make_cell_reader(const json_settings& p, std::size_t i, std::size_t min,
                      const mapping::cell_mapping<reprs>& c) {
  code value = seq(line("("), block(make_reader(p, std::nullopt, *c.value)), line(") p lb"));
  code body;
  // End_of_tuple is not caught here. It escapes to the handler around the whole tuple, which
  // reports the missing cells.
  if (i + 1 < min) {
    body = seq(line("let x ="), block(std::move(value)), line("in"), line("incr len;"),
               line("Yojson.Safe.read_space p lb;"),
               line("Yojson.Safe.read_tuple_sep2 p std_tuple lb;"), line("x"));
  } else if (i + 1 == min) {
    // After the last required cell a closing token is legal, so it sets a flag instead of failing.
    body = seq(line("let x ="), block(std::move(value)), line("in"), line("incr len;"),
               inline_(sep_or_end), line("with Yojson.End_of_tuple -> end_of_tuple := true);"),
               line("x"));
  } else {
    // Once the end has been seen the lexer must not be touched again, so the default is used
    // directly. Cells from min on have a default, which makes value_exn hold.
    body =
        seq(line(FMT_COMPILE("if !end_of_tuple then ({})"),
                 ormel::import::option::value_exn(cell_default(c))),
            line("else ("),
            block(seq(line("let x = ("), block(std::move(value)), line(") in"), line("incr len;"),
                      inline_(sep_or_end), line("with Yojson.End_of_tuple ->"),
                      block(seq(line("end_of_tuple := true);"))), line("x"))),
            line(")"));
  }
  return seq(line(FMT_COMPILE("let x{} ="), i), block(std::move(body)), line("in"));
}

}  // namespace

code make_tuple_reader(const json_settings& p,
                       const std::vector<mapping::cell_mapping<reprs>>& cells) {
  const auto min = min_length(cells);
  // Without required cells the tuple may close at once: [], [ ], (), ( ).
  code guard;
  // Other tuples go straight to their first cell. Here the closing token may come first, and the
  // flag then makes each cell take its default.
  if (min == 0)
    guard = seq(line("Yojson.Safe.read_space p lb;"),
                line("(try Yojson.Safe.read_tuple_end2 p std_tuple lb"),
                line("with Yojson.End_of_tuple -> end_of_tuple := true);"));
  code readers;
  std::vector<std::string> names, required;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    readers.push_back(inline_(make_cell_reader(p, i, min, cells[i])));
    names.push_back(fmt::format(FMT_COMPILE("x{}"), i));
    // Collects positions without defaults, not positions below min: for a, b = 0, c the list is 0;
    // 2.
    if (!cell_default(cells[i])) required.push_back(std::to_string(i));
  }
  // The outer handler covers the cells, so an early end is reported with !len, the number of cells
  // read so far. Extra cells are skipped only while the end is unseen. The separator before the
  // first of them was already consumed by the last cell, so the loop starts with skip_json, and it
  // leaves through End_of_tuple.
  return seq(
      line("Yojson.Safe.read_space p lb;"),
      line("let std_tuple = Yojson.Safe.start_any_tuple p lb in"), line("let len = ref 0 in"),
      line("let end_of_tuple = ref false in"), inline_(std::move(guard)), line("(try"),
      block(seq(
          inline_(std::move(readers)),
          inline_(seq(
              line("if not !end_of_tuple then ("),
              block(seq(line("try"),
                        block(seq(line("while true do"),
                                  block(seq(line("Yojson.Safe.skip_json p lb;"),
                                            line("Yojson.Safe.read_space p lb;"),
                                            line("Yojson.Safe.read_tuple_sep2 p std_tuple lb;"))),
                                  line("done"))),
                        line("with Yojson.End_of_tuple -> ()"))),
              line(");"))),
          line(FMT_COMPILE("({})"), fmt::join(names, ", ")))),
      line("with Yojson.End_of_tuple ->"),
      block(seq(line(
          fmt::format(FMT_COMPILE("Ormelgen_runtime.Oj_run.missing_tuple_fields p !len [ {} ]);"),
                      fmt::join(required, "; "))))));
}

}  // namespace ormelgen_emit::oj_emit

// JSON tuple readers: the body of `fun p lb -> ...`, written as text, that reads a JSON array
// or a parenthesised list cell by cell; trailing cells with defaults may be left out, extra
// cells are dropped.
#include <fmt/compile.h>
#include <fmt/format.h>

#include "ormel/import.h"
#include "ormelgen_emit/json/oj_emit.h"

namespace ormelgen_emit::oj_emit {

namespace {

std::optional<std::string> cell_default(const mapping::cell_mapping<reprs>& c) {
  return repr_of<ocaml::repr::Cell>(c.ocaml_repr, "a cell").field.default_;
}

// The cells before this position are required, those from it on all have defaults. A tuple
// whose cells all have defaults has no required cell, in JSON as in Biniou.
std::size_t min_length(const std::vector<mapping::cell_mapping<reprs>>& cells) {
  std::size_t min = 0;
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (!cell_default(cells[i])) min = i + 1;
  return min;
}

// Reads the separator, or notes the end of the tuple.
void sep_or_end(code_text& out, int depth) {
  out.line(depth, "(try");
  out.line(depth + 2, "Yojson.Safe.read_space p lb;");
  out.line(depth + 2, "Yojson.Safe.read_tuple_sep2 p std_tuple lb;");
}

void write_cell_reader(code_text& out, int depth, const json_settings& p, std::size_t i,
                       std::size_t min, const mapping::cell_mapping<reprs>& c) {
  const int body = depth + 2;
  // The cell's value at the depth.
  const auto value = [&](int at) {
    out.line(at, "(");
    write_reader(out, at + 2, p, std::nullopt, *c.value);
    out.line(at, ") p lb");
  };
  out.line(depth, FMT_COMPILE("let x{} ="), i);
  if (i + 1 < min) {
    out.line(body, "let x =");
    value(body + 2);
    out.lines(body, R"(in
incr len;
Yojson.Safe.read_space p lb;
Yojson.Safe.read_tuple_sep2 p std_tuple lb;
x
)");
  } else if (i + 1 == min) {
    out.line(body, "let x =");
    value(body + 2);
    out.line(body, "in");
    out.line(body, "incr len;");
    sep_or_end(out, body);
    out.line(body, "with Yojson.End_of_tuple -> end_of_tuple := true);");
    out.line(body, "x");
  } else {
    out.line(body, FMT_COMPILE("if !end_of_tuple then ({})"),
             ormel::import::option::value_exn(cell_default(c)));
    out.line(body, "else (");
    out.line(body + 2, "let x = (");
    value(body + 4);
    out.line(body + 2, ") in");
    out.line(body + 2, "incr len;");
    sep_or_end(out, body + 2);
    out.line(body + 2, "with Yojson.End_of_tuple ->");
    out.line(body + 4, "end_of_tuple := true);");
    out.line(body + 2, "x");
    out.line(body, ")");
  }
  out.line(depth, "in");
}

}  // namespace

void write_tuple_reader(code_text& out, int depth, const json_settings& p,
                        const std::vector<mapping::cell_mapping<reprs>>& cells) {
  const auto min = min_length(cells);
  out.lines(depth, R"(Yojson.Safe.read_space p lb;
let std_tuple = Yojson.Safe.start_any_tuple p lb in
let len = ref 0 in
let end_of_tuple = ref false in
)");
  // Without required cells the tuple may close at once: [], [ ], (), ( ).
  if (min == 0)
    out.lines(depth, R"(Yojson.Safe.read_space p lb;
(try Yojson.Safe.read_tuple_end2 p std_tuple lb
with Yojson.End_of_tuple -> end_of_tuple := true);
)");
  out.line(depth, "(try");
  std::vector<std::string> names, required;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    write_cell_reader(out, depth + 2, p, i, min, cells[i]);
    names.push_back(fmt::format(FMT_COMPILE("x{}"), i));
    if (!cell_default(cells[i])) required.push_back(std::to_string(i));
  }
  out.lines(depth + 2, R"(if not !end_of_tuple then (
  try
    while true do
      Yojson.Safe.skip_json p lb;
      Yojson.Safe.read_space p lb;
      Yojson.Safe.read_tuple_sep2 p std_tuple lb;
    done
  with Yojson.End_of_tuple -> ()
);
)");
  out.line(depth + 2, FMT_COMPILE("({})"), fmt::join(names, ", "));
  out.line(depth, "with Yojson.End_of_tuple ->");
  out.line(depth + 2, FMT_COMPILE("Ormelgen_runtime.Oj_run.missing_tuple_fields p !len [ {} ]);"),
           fmt::join(required, "; "));
}

}  // namespace ormelgen_emit::oj_emit

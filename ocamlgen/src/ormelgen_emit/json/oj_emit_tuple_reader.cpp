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

// The cell's value, read by the reader applied to p and lb.
void write_cell_value(code_text& out, const json_settings& p,
                      const mapping::cell_mapping<reprs>& c) {
  out.emit(R"(
    (
      $reader$
    ) p lb
  )"_code,
           {{"reader", [&] { write_reader(out, p, std::nullopt, *c.value); }}});
}

// A cell before the last required one is followed by a separator; the last required one may
// end the tuple.
void write_required_cell(code_text& out, const json_settings& p, std::size_t i, bool last,
                         const mapping::cell_mapping<reprs>& c) {
  out.emit(R"(
    let x$i$ =
      let x =
        $value$
      in
      incr len;
      $separator$
      x
    in
  )"_code,
           {{"i", i},
            {"value", [&] { write_cell_value(out, p, c); }},
            {"separator", [&] {
               if (!last)
                 return out.emit(R"(
                   Yojson.Safe.read_space p lb;
                   Yojson.Safe.read_tuple_sep2 p std_tuple lb;
                 )"_code);
               out.emit(R"(
                 (try
                   Yojson.Safe.read_space p lb;
                   Yojson.Safe.read_tuple_sep2 p std_tuple lb;
                 with Yojson.End_of_tuple -> end_of_tuple := true);
               )"_code);
             }}});
}

// A cell with a default takes it once the tuple has ended.
void write_optional_cell(code_text& out, const json_settings& p, std::size_t i,
                         const mapping::cell_mapping<reprs>& c) {
  out.emit(R"(
    let x$i$ =
      if !end_of_tuple then ($default$)
      else (
        let x = (
          $value$
        ) in
        incr len;
        (try
          Yojson.Safe.read_space p lb;
          Yojson.Safe.read_tuple_sep2 p std_tuple lb;
        with Yojson.End_of_tuple ->
          end_of_tuple := true);
        x
      )
    in
  )"_code,
           {{"i", i},
            {"default", ormel::import::option::value_exn(cell_default(c))},
            {"value", [&] { write_cell_value(out, p, c); }}});
}

}  // namespace

void write_tuple_reader(code_text& out, const json_settings& p,
                        const std::vector<mapping::cell_mapping<reprs>>& cells) {
  const auto min = min_length(cells);
  std::vector<std::string> names, required;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    names.push_back(fmt::format(FMT_COMPILE("x{}"), i));
    if (!cell_default(cells[i])) required.push_back(std::to_string(i));
  }
  out.emit(R"(
    Yojson.Safe.read_space p lb;
    let std_tuple = Yojson.Safe.start_any_tuple p lb in
    let len = ref 0 in
    let end_of_tuple = ref false in
    $may_be_empty$
    (try
      $cells$
      if not !end_of_tuple then (
        try
          while true do
            Yojson.Safe.skip_json p lb;
            Yojson.Safe.read_space p lb;
            Yojson.Safe.read_tuple_sep2 p std_tuple lb;
          done
        with Yojson.End_of_tuple -> ()
      );
      ($names$)
    with Yojson.End_of_tuple ->
      Ormelgen_runtime.Oj_run.missing_tuple_fields p !len [ $required$ ]);
  )"_code,
           {// Without required cells the tuple may close at once: [], [ ], (), ( ).
            {"may_be_empty",
             [&] {
               if (min == 0)
                 out.emit(R"(
                   Yojson.Safe.read_space p lb;
                   (try Yojson.Safe.read_tuple_end2 p std_tuple lb
                   with Yojson.End_of_tuple -> end_of_tuple := true);
                 )"_code);
             }},
            {"cells",
             [&] {
               for (std::size_t i = 0; i < cells.size(); ++i) {
                 if (i < min)
                   write_required_cell(out, p, i, i + 1 == min, cells[i]);
                 else
                   write_optional_cell(out, p, i, cells[i]);
               }
             }},
            {"names", fmt::format(FMT_COMPILE("{}"), fmt::join(names, ", "))},
            {"required", fmt::format(FMT_COMPILE("{}"), fmt::join(required, "; "))}});
}

}  // namespace ormelgen_emit::oj_emit

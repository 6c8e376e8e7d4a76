// The option cells of one ormelgen run and the table of its 28 options, in the order of the
// usage text, with their help texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arg.h"
#include "ormel/failure.h"
#include "ormel/quote.h"
#include "ormelgen_emit/typedefs/ocaml.h"

namespace og_main {

enum class output_mode;

// A cell that may be stored into again only with the value it already holds.
template <class T>
struct set_once_cell {
  std::optional<T> value;
  void set(const char* label, const T& v) {
    if (value && !(*value == v))
      throw ormel::Failure("Command-line parameter " + ormel::quote(label) +
                           " is set multiple times\nto incompatible values.");
    value = v;
  }
};

struct options {
  set_once_cell<output_mode> mode;
  set_once_cell<std::string> output_prefix;  // "-" stands for standard output
  std::vector<std::string> input_files;      // the latest first
  std::vector<std::string> opens;            // reversed command-line order
  ormelgen_emit::ocaml::pp_convs pp_convs = ormelgen_emit::ocaml::Deriving_conv{};
  bool all_rec = false;
  set_once_cell<bool> with_typedefs;
  set_once_cell<bool> with_fundefs;
  set_once_cell<std::string> pos_fname;
  set_once_cell<std::int64_t> pos_lnum;
  struct {
    bool std_json = false;
  } json;
  set_once_cell<std::string> unknown_field_handler_expr;
  set_once_cell<std::string> preprocess_input;
  bool j_defaults = false;
  std::optional<std::string> extend;
};

void set_pp_convs(ormelgen_emit::ocaml::pp_convs& current, const ormelgen_emit::ocaml::pp_convs& p);

// Str.split: a separator at the start is skipped, empty inner pieces kept, an empty rest dropped.
std::vector<std::string> split(const std::string& text, const std::string& separator_regex);

std::string usage_message(const std::string& progname);
std::vector<arg::entry> option_table(options& o);

}  // namespace og_main

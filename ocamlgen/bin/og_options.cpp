/*
 * Holds the option table, whose actions write into one `options` object, and the helpers that
 * combine and split option values. Nothing here decides the final settings: the actions just
 * record what was given, and make_plan interprets it after parsing. Conflicts are found while
 * parsing, either by a set-once cell that gets a second, different value or by set_pp_convs, and
 * leave as a Failure.
 */
#include "og_options.h"

#include <regex>

#include "og_main.h"
#include "ormelgen_emit/common/ox_emit.h"
#include "ormelgen_emit/common/version.h"

namespace og_main {

namespace ocaml = ormelgen_emit::ocaml;

// Merges a new conversion option into the current one. An empty name list counts as not yet given,
// which is how the initial empty Deriving_conv gets replaced by whatever comes first. After that
// just attribute onto attribute is accepted: "-type-attr a -type-attr b" gives {a, b}, while a
// second -deriving-conv throws even with the same names.
void set_pp_convs(ocaml::pp_convs& current, const ocaml::pp_convs& p) {
  if (ocaml::pp_conv_names(current).empty()) {
    current = p;
    return;
  }
  const auto* old_attrs = std::get_if<ocaml::Type_attr>(&current);
  const auto* new_attrs = std::get_if<ocaml::Type_attr>(&p);
  if (!old_attrs || !new_attrs)
    throw ormel::Failure(
        "Only one of `-type-conv`, `-deriving-conv`, `-type-attr` could be specified. "
        "`-type-attr` may be used muliple times");
  // `old_attrs` points into `current`, so the joined list is built apart before `current` is
  // overwritten. Duplicates are kept.
  auto names = old_attrs->names;
  names.insert(names.end(), new_attrs->names.begin(), new_attrs->names.end());
  current = ocaml::Type_attr{names};
}

// With "," the text ",a,,b," gives "a", "" and "b", and an empty text gives no pieces. The
// separator must not match the empty string: `start` would then stop advancing and the loop would
// not end.
std::vector<std::string> split(const std::string& text, const std::string& separator_regex) {
  const std::regex sep(separator_regex);
  std::vector<std::string> pieces;
  std::smatch m;
  std::size_t start = 0;
  // match_continuous ties the match to the first character, so a separator further on is not
  // mistaken for a leading one.
  if (std::regex_search(text, m, sep, std::regex_constants::match_continuous))
    start = static_cast<std::size_t>(m.length(0));
  while (start < text.size()) {
    const auto from = text.begin() + static_cast<std::ptrdiff_t>(start);
    if (!std::regex_search(from, text.end(), m, sep)) {
      pieces.push_back(text.substr(start));
      break;
    }
    // The match position counts from `from`, not from the start of the text, hence the added
    // `start`.
    const auto pos = start + static_cast<std::size_t>(m.position(0));
    pieces.push_back(text.substr(start, pos - start));
    start = pos + static_cast<std::size_t>(m.length(0));
  }
  return pieces;
}

// The text has no newline at its end; usage_string adds it before the list of options.
std::string usage_message(const std::string& progname) {
  return "Generate OCaml code offering:\n"
         "  * OCaml type definitions translated from ORMEL file (-t)\n"
         "  * serializers and deserializers for Biniou (-b)\n"
         "  * serializers and deserializers for JSON (-j)\n"
         "  * record-creating functions supporting default fields (-v)\n"
         "  * user-specified data validators (-v)\n"
         "\n"
         "Recommended usage: " +
         progname + " (-t|-b|-j|-v|-dep|-list|-bs) example.ormel";
}

namespace {

// These two wrap a lambda in the handler alternative that tells the parser whether a value
// follows.
arg::handler unit(std::function<void()> f) { return arg::Unit{std::move(f)}; }
arg::handler string(std::function<void(const std::string&)> f) { return arg::String{std::move(f)}; }

}  // namespace

// The actions capture `o` by reference, so the table must not be used after `o` is gone. The order
// of the entries is the order of the usage text. Keys are compared whole, so "-j" and "-j-std" do
// not get in each other's way.
std::vector<arg::entry> option_table(options& o) {
  // The modes share one cell: "-j -j" is accepted, "-j -b" throws. `m` is captured by value
  // because the inner lambda runs long after this call has returned.
  auto mode = [&o](output_mode m) { return [&o, m] { o.mode.set("output type", m); }; };
  // A help text that takes an argument names it right after the opening parenthesis, so it lands
  // on the key's line; most others begin with a line break. The texts are printed as they stand,
  // indentation included.
  return {
      {"-type-conv", string([&o](const std::string& s) {
         // "-type-conv a,b" gives the names a and b. -type-attr, by contrast, keeps its text whole
         // as one name, commas included.
         set_pp_convs(o.pp_convs, ocaml::Type_conv{split(s, ",")});
       }),
       R"(
    GEN1,GEN2,...
         Insert 'with GEN1, GEN2, ...' after OCaml type definitions for the
         type-conv preprocessor
    )"},
      {"-deriving-conv", string([&o](const std::string& s) {
         set_pp_convs(o.pp_convs, ocaml::Deriving_conv{split(s, ",")});
       }),
       R"(
    GEN1,GEN2,...
         Insert '[@@deriving GEN1,GEN2,...]' after OCaml type definitions for
         the ppx_deriving preprocessor
    )"},
      {"-type-attr",
       string([&o](const std::string& s) { set_pp_convs(o.pp_convs, ocaml::Type_attr{{s}}); }),
       R"(
    ATTR
         Insert '[@@ATTR]' after OCaml type definitions.
         Option can be used multiple times to specify several attributes
    )"},
      {"-t", unit([&o] {
         o.mode.set("output type", output_mode::T);
         // Turns functions off through the cell that -nfd uses, with the same value, so "-t -nfd"
         // is no conflict.
         o.with_fundefs.set("no function definitions", false);
       }),
       R"(
          Produce files example_t.mli and example_t.ml
          containing OCaml type definitions derived from example.ormel.)"},
      {"-b", unit(mode(output_mode::B)), R"(
          Produce files example_b.mli and example_b.ml
          containing OCaml serializers and deserializers for the Biniou
          data format from the specifications in example.ormel.)"},
      {"-j", unit(mode(output_mode::J)), R"(
          Produce files example_j.mli and example_j.ml
          containing OCaml serializers and deserializers for the JSON
          data format from the specifications in example.ormel.)"},
      {"-bs", unit(mode(output_mode::Bucklescript)), R"(
          Produce files example_bs.mli and example_bs.ml
          containing OCaml serializers and deserializers for the JSON
          data format from the specifications in example.ormel using
          bucklescript's json api.)"},
      {"-v", unit(mode(output_mode::V)), R"(
          Produce files example_v.mli and example_v.ml
          containing OCaml functions for creating records and
          validators from the specifications in example.ormel.)"},
      {"-dep", unit(mode(output_mode::Dep)), R"(
          Output Make-compatible dependencies for all possible
          products of ormelgen -t, -b, -j and -v, and exit.)"},
      {"-list", unit(mode(output_mode::File_list)), R"(
          Output a space-separated list of all possible products of
          ormelgen -t, -b, -j and -v, and exit.)"},
      {"-o", string([&o](const std::string& s) { o.output_prefix.set("output prefix", s); }),
       R"([ PREFIX | - ]
          Use this prefix for the generated files, e.g. 'foo/bar' for
          foo/bar.ml and foo/bar.mli.
          `-' designates stdout and produces code of the form
            struct ... end : sig ... end)"},
      {"-biniou", unit(mode(output_mode::Biniou)), R"(
          [deprecated in favor of -t and -b]
          Produce serializers and deserializers for Biniou
          including OCaml type definitions (default).)"},
      {"-json", unit(mode(output_mode::Json)), R"(
          [deprecated in favor of -t and -j]
          Produce serializers and deserializers for JSON
          including OCaml type definitions.)"},
      {"-j-std", unit([&o] { o.json.std_json = true; }), R"(
          Convert tuples and variants into standard JSON and
          refuse to print NaN and infinities (implying -json mode
          unless another mode is specified).)"},
      {"-std-json", unit([&o] { o.json.std_json = true; }), R"(
          [deprecated in favor of -j-std]
          Same as -j-std.)"},
      {"-j-pp", string([&o](const std::string& s) { o.preprocess_input.set("-j-pp", s); }),
       R"(<func>
          OCaml function of type (string -> string) applied on the input
          of each *_of_string function generated by ormelgen (JSON mode).
          This is originally intended for UTF-8 validation of the input
          which is not performed by ormelgen.)"},
      {"-j-defaults", unit([&o] { o.j_defaults = true; }), R"(
          Output JSON record fields even if their value is known
          to be the default.)"},
      {"-j-strict-fields", unit([&o] {
         // Shares its cell with -j-custom-fields, so giving both throws unless the custom function
         // is this very text. A filled cell also makes make_plan choose the JSON mode when no mode
         // was given.
         o.unknown_field_handler_expr.set("unknown field handler",
                                          "!Ormelgen_runtime.Util.Json.unknown_field_handler");
       }),
       R"(
          Call !Ormelgen_runtime.Util.Json.unknown_field_handler for every unknown JSON field
          found in the input instead of simply skipping them.
          The initial behavior is to raise an exception.)"},
      {"-j-custom-fields", string([&o](const std::string& s) {
         o.unknown_field_handler_expr.set("unknown field handler", s);
       }),
       R"(FUNCTION
          Call the given function of type (string -> string -> unit)
          with the location of the record type and the name
          of every unknown JSON field found in the input
          instead of simply skipping them.
          See also -j-strict-fields.)"},
      {"-validate", unit(mode(output_mode::Validate)), R"(
          [deprecated in favor of -t and -v]
          Produce data validators from <ocaml validator="x"> annotations
          where x is a user-written validator to be applied on a specific
          node.
          This is typically used in conjunction with -extend because
          user-written validators depend on the type definitions.)"},
      {"-extend", string([&o](const std::string& s) { o.extend = s; }), R"(MODULE
          Assume that all type definitions are provided by the specified
          module unless otherwise annotated. Type aliases are created
          for each type, e.g.
            type t = Module.t)"},
      {"-open", string([&o](const std::string& s) {
         // "A , B C" gives A, B and C. The comma alternative stands first so that " , " is taken
         // as one separator; with the spaces first, an empty piece would appear between A and B.
         const auto pieces = split(s, " *, *| +");
         // Pieces go in backwards at the front, so the whole list stays in reverse order across
         // repeated -open options: "A,B" leaves B, A and a following "C" leaves C, B, A. make_plan
         // reverses it once at the end.
         o.opens.insert(o.opens.begin(), pieces.rbegin(), pieces.rend());
       }),
       R"(MODULE1,MODULE2,...
          List of modules to open (comma-separated or space-separated))"},
      {"-nfd", unit([&o] { o.with_fundefs.set("no function definitions", false); }), R"(
          Do not dump OCaml function definitions)"},
      {"-ntd", unit([&o] { o.with_typedefs.set("no type definitions", false); }), R"(
          Do not dump OCaml type definitions)"},
      {"-pos-fname", string([&o](const std::string& s) { o.pos_fname.set("pos-fname", s); }),
       R"(FILENAME
          Source file name to use for error messages
          (default: input file name))"},
      {"-pos-lnum", arg::Int{[&o](std::int64_t n) { o.pos_lnum.set("pos-lnum", n); }}, R"(LINENUM
          Source line number of the first line of the input (default: 1))"},
      {"-rec", unit([&o] { o.all_rec = true; }), R"(
          Keep OCaml type definitions mutually recursive)"},
      {"-version", unit([] {
         // Prints during parsing, so words after -version are not examined, while an error before
         // it is still reported.
         ormelgen_emit::ox_emit::print_stdout(std::string(ormelgen_emit::version::version) + "\n");
         // parse_argv catches just Help, so this passes through it and ends the run with status 0.
         throw exit_now{0};
       }),
       R"(
          Print the version identifier of ormelgen and exit.)"},
  };
}

}  // namespace og_main

/*
 * Turns the command line into a plan and carries it out. make_plan lets the option actions fill
 * one local `options` object, then derives the mode, the output prefix and the emitter settings
 * from it; execute reads just the finished plan and either prints file names or calls one emitter.
 * The mode has to be settled before the file suffix, the type aliases and the create flag, since
 * these are computed from it.
 */
#include "og_main.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "arg.h"
#include "og_options.h"
#include "ormel/failure.h"
#include "ormelgen_emit/biniou/ob_emit.h"
#include "ormelgen_emit/bucklescript/obuckle_emit.h"
#include "ormelgen_emit/json/oj_emit.h"
#include "ormelgen_emit/validate/ov_emit.h"
#include "ormelgen_emit/common/version.h"

namespace og_main {

namespace emit = ormelgen_emit;

// Read by hand: compiling a regular expression cost a fifth of a run on a small schema.
std::optional<std::pair<int, int>> parse_ocaml_version() {
  // "4.14.1" gives (4, 14): what follows the minor number is ignored. A text without a dot, or
  // with no digit after it, gives none.
  const std::string_view text = emit::version::ocaml_version_text;
  const char* const end = text.data() + text.size();
  // A number of one or more digits at `from`, and where it ends.
  const auto number = [&](const char* from) -> std::optional<std::pair<int, const char*>> {
    int value = 0;
    // from_chars would accept a minus sign, so the first character must be a digit. A number too
    // large for int is caught by the error code below.
    if (from == end || !std::isdigit(static_cast<unsigned char>(*from))) return std::nullopt;
    const auto [stop, failure] = std::from_chars(from, end, value);
    if (failure != std::errc()) return std::nullopt;
    return std::make_pair(value, stop);
  };
  const auto major = number(text.data());
  if (!major || major->second == end || *major->second != '.') return std::nullopt;
  const auto minor = number(major->second + 1);
  if (!minor) return std::nullopt;
  return std::make_pair(major->first, minor->first);
}

// The prefix "foo" gives eight names, from foo_t.mli and foo_t.ml to foo_v.mli and foo_v.ml. Both
// -list and -dep print from this list, so a change here shows in both.
std::vector<std::string> get_file_list(const std::string& prefix) {
  std::vector<std::string> names;
  for (const char* suffix : {"_t", "_b", "_j", "_v"}) {
    for (const char* ext : {".mli", ".ml"}) names.push_back(prefix + suffix + ext);
  }
  return names;
}

namespace {

void print_file_list(const std::string& prefix) {
  emit::ox_emit::print_stdout(fmt::format("{}\n", fmt::join(get_file_list(prefix), " ")));
}

// Writes one make rule per line, such as "foo_t.mli: foo.ormel".
void print_deps(const std::string& prefix) {
  std::string lines;
  for (const auto& name : get_file_list(prefix)) lines += name + ": " + prefix + ".ormel\n";
  emit::ox_emit::print_stdout(lines);
}

// Modes without a suffix write to the prefix itself, so -json on foo.ormel has the output base
// "foo" where -j has "foo_j".
const char* suffix_of(output_mode m) {
  switch (m) {
    case output_mode::T:
      return "_t";
    case output_mode::B:
      return "_b";
    case output_mode::J:
      return "_j";
    case output_mode::V:
      return "_v";
    case output_mode::Bucklescript:
      return "_bs";
    default:
      return "";
  }
}

bool with_create_of(output_mode m) {
  switch (m) {
    case output_mode::T:
    case output_mode::B:
    case output_mode::J:
    case output_mode::Bucklescript:
      return false;
    default:
      return true;
  }
}

// The modes whose output sits beside a type-definition module.
bool uses_type_module(output_mode m) {
  return m == output_mode::B || m == output_mode::J || m == output_mode::V ||
         m == output_mode::Bucklescript;
}

// Filename.basename: the last component, trailing separators ignored.
std::string basename(const std::string& name) {
  if (name.empty()) return ".";
  // For "a/b/" the last character that is no slash is at 2 and the slash before it at 1, so one
  // character from 2 is taken: "b". A name of slashes alone has no such character and gives "/".
  auto end = name.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  const auto start = name.find_last_of('/', end);
  return name.substr(start == std::string::npos ? 0 : start + 1,
                     start == std::string::npos ? end + 1 : end - start);
}

// "foo/bar" gives "Bar_t". Just an ASCII lower-case first letter is raised; another first
// character stays as it is.
std::string type_module_of(const std::string& prefix) {
  auto base = basename(prefix);
  if (!base.empty() && base[0] >= 'a' && base[0] <= 'z') base[0] = static_cast<char>(base[0] - 32);
  return base + "_t";
}

std::optional<std::string> type_aliases_of(const plan& p,
                                           const std::optional<std::string>& extend) {
  // Standard output has no file name to derive a module from, so the fixed name "T" serves, and
  // `extend` is not looked at. With a prefix, `extend` comes before the derived name.
  if (!p.prefix) return uses_type_module(p.mode) ? std::optional<std::string>("T") : std::nullopt;
  if (extend) return extend;
  if (uses_type_module(p.mode)) return type_module_of(*p.prefix);
  return std::nullopt;
}

std::optional<std::string> prefix_of(const options& o) {
  // An explicit -o decides alone, with "-" meaning no prefix. Otherwise "foo.ormel" gives "foo",
  // and a file with another ending is used whole.
  if (o.output_prefix.value)
    return *o.output_prefix.value == "-" ? std::nullopt
                                         : std::optional<std::string>(*o.output_prefix.value);
  if (o.input_files.empty()) return std::nullopt;
  const auto& file = o.input_files.front();
  const std::string ext = ".ormel";
  if (file.size() >= ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0)
    return file.substr(0, file.size() - ext.size());
  return file;
}

}  // namespace

plan make_plan(const std::vector<std::string>& argv) {
  const auto ocaml_version = parse_ocaml_version();
  options o;
  const auto usage_msg = usage_message(argv.empty() ? "" : argv[0]);
  // The table's actions hold references to `o`, so `o` must stay in place until parsing is done.
  const auto table = option_table(o);
  arg::parse_argv(
      argv, table,
      [&](const std::string& file) { o.input_files.insert(o.input_files.begin(), file); },
      usage_msg);
  // This waits until parsing is over: setting the mode while -j-std is read would make a later -j
  // a conflict.
  if ((o.json.std_json || o.unknown_field_handler_expr.value) && !o.mode.value)
    o.mode.set("output mode", output_mode::Json);
  plan p;
  p.mode = o.mode.value.value_or(output_mode::Biniou);
  p.json = {o.json.std_json, o.unknown_field_handler_expr.value, o.preprocess_input.value};
  auto& s = p.settings;
  s.with_create = with_create_of(p.mode);
  s.force_defaults = (p.mode == output_mode::J || p.mode == output_mode::Json) && o.j_defaults;
  // From here on there is at most one input file, so its place in the list no longer matters.
  if (o.input_files.size() > 1) {
    std::fputs(arg::usage_string(table, usage_msg).c_str(), stderr);
    throw exit_now{1};
  }
  if (!o.input_files.empty()) s.input_file = o.input_files.front();
  p.prefix = prefix_of(o);
  if (p.prefix) s.output_base = *p.prefix + suffix_of(p.mode);
  s.type_aliases = type_aliases_of(p, o.extend);
  // `opens` is stored backwards: "-open A,B -open C" leaves C, B, A, and this turns it into A, B,
  // C.
  s.opens.assign(o.opens.rbegin(), o.opens.rend());
  s.with_typedefs = o.with_typedefs.value.value_or(true);
  s.with_fundefs = o.with_fundefs.value.value_or(true);
  s.all_rec = o.all_rec;
  s.pos_fname = o.pos_fname.value;
  s.pos_lnum = o.pos_lnum.value;
  s.ocaml_version = ocaml_version;
  s.pp_convs = o.pp_convs;
  return p;
}

void execute(const plan& p) {
  // These two modes print names and call no emitter, but the names need a prefix, so standard
  // output or a missing input file fails here.
  if (p.mode == output_mode::Dep || p.mode == output_mode::File_list) {
    if (!p.prefix) throw ormel::Failure("Undefined output file names");
    p.mode == output_mode::Dep ? print_deps(*p.prefix) : print_file_list(*p.prefix);
    return;
  }
  switch (p.mode) {
    // Type definitions come from the Biniou emitter as well: -t has switched function definitions
    // off in the settings.
    case output_mode::T:
    case output_mode::B:
    case output_mode::Biniou:
      return emit::ob_emit::make_ocaml_files(p.settings);
    case output_mode::J:
    case output_mode::Json:
      return emit::oj_emit::make_ocaml_files(
          p.settings, p.json.std_json, p.json.unknown_field_handler_expr, p.json.preprocess_input);
    case output_mode::V:
    case output_mode::Validate:
      return emit::ov_emit::make_ocaml_files(p.settings);
    case output_mode::Bucklescript:
      return emit::obuckle_emit::make_ocaml_files(p.settings);
    default:
      return;
  }
}

void main(const std::vector<std::string>& argv) { execute(make_plan(argv)); }

}  // namespace og_main

/*
 * Splits a command's words in one left-to-right pass into loader settings and the words left for
 * the command. The loop index is shared with the helper that fetches values, so an option with a
 * value consumes two words. Loader names are matched before the command's own callback is asked,
 * and the pass ends at the first word without a leading "--".
 */
#include "probe_load_options.h"

#include <charconv>

#include "ormel/failure.h"
#include "ormel/json.h"
#include "ormel/jsonschema.h"

namespace ormel_probe {

namespace {

// Moves the caller's index onto the value; the loop's own increment then steps past it. A value
// that itself starts with "--" is accepted.
const std::string& value_of(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw ormel::Failure("option " + args[i] + " needs a value");
  return args[++i];
}

std::int64_t integer(const std::string& text) {
  std::int64_t n = 0;
  // Comparing the end pointer rejects trailing text: "12x" parses 12 but stops before the x. Empty
  // text fails through the error code.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size())
    throw ormel::Failure("not an integer: " + text);
  return n;
}

ormel::annot::annot_schema validation_schema(const std::string& name) {
  if (name == "json") return ormel::json::json_annot_schema;
  if (name == "jsonschema") return ormel::jsonschema::annot_schema;
  throw ormel::Failure("unknown annotation schema: " + name);
}

}  // namespace

load_request parse_load_options(const std::vector<std::string>& args, const extra_options& extra) {
  load_request r;
  auto& o = r.options;
  std::size_t i = 0;
  for (; i < args.size() && args[i].starts_with("--"); ++i) {
    const std::string& option = args[i];
    if (option == "--expand") {
      o.expand = true;
    } else if (option == "--keep-parametrized") {
      o.keep_parametrized = true;
    } else if (option == "--debug-names") {
      o.debug_names = true;
    } else if (option == "--inherit") {
      o.inherit_fields = o.inherit_variants = true;
    } else if (option == "--validate") {
      o.annot_schema = validation_schema(value_of(args, i));
    } else if (option == "--pos-fname") {
      o.pos_fname = value_of(args, i);
    } else if (option == "--pos-lnum") {
      // An empty callback must be tested first, since calling it would throw
      // std::bad_function_call. The value is fetched only if the callback asks, so a bare flag
      // consumes no extra word.
      o.pos_lnum = integer(value_of(args, i));
    } else if (!extra || !extra(option, [&] { return value_of(args, i); })) {
      throw ormel::Failure("unknown option " + option);
    }
  }
  r.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return r;
}

ormel::util::loaded load_single_file(const std::vector<std::string>& args) {
  const load_request r = parse_load_options(args);
  if (r.rest.size() != 1) throw ormel::Failure("expected one schema file after the options");
  return ormel::util::load_file(r.rest[0], r.options);
}

}  // namespace ormel_probe

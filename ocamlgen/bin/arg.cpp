/*
 * Walks the argument vector once from index 1, looks up dash words in the option table and runs
 * the matching action on the spot, so what precedes a bad argument has already taken effect.
 * Errors and help both leave as exceptions that carry their complete text. The two help entries
 * are added in here, which is why the caller's own table is what gets passed on for the usage
 * text: passing the extended one would list them twice.
 */
#include "arg.h"

#include "ormel/int_of_string.h"

namespace og_main::arg {

namespace {

constexpr const char* help_doc = " Display this list of options";

// The two help options that the parser always understands, after the program's own.
std::vector<entry> with_help(const std::vector<entry>& options) {
  auto all = options;
  auto help = [] { throw Help(""); };
  all.push_back({"-help", Unit{help}, help_doc});
  all.push_back({"--help", Unit{help}, help_doc});
  return all;
}

// The first entry with this key wins, so a program's own -help shadows the appended one. The
// pointer aims into `options`, which must outlive it.
const entry* find(const std::vector<entry>& options, const std::string& key) {
  for (const auto& e : options) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

// A command-line error: the parser's line, then the usage text.
[[noreturn]] void stop(const std::string& line, const std::vector<entry>& options,
                       const std::string& usage_msg) {
  throw Bad(line + usage_string(options, usage_msg));
}

}  // namespace

std::string usage_string(const std::vector<entry>& options, const std::string& usage_msg) {
  std::string text = usage_msg + "\n";
  for (const auto& e : with_help(options)) {
    if (!e.doc.empty()) text += "  " + e.key + " " + e.doc + "\n";
  }
  return text;
}

void parse_argv(const std::vector<std::string>& argv, const std::vector<entry>& own_options,
                const std::function<void(const std::string&)>& anon, const std::string& usage_msg) {
  const auto options = with_help(own_options);
  const std::string progname = argv.empty() ? "(?)" : argv[0];
  auto fail = [&](const std::string& line) { stop(progname + ": " + line, own_options, usage_msg); };
  for (std::size_t current = 1; current < argv.size(); ++current) {
    const auto& s = argv[current];
    if (s.empty() || s[0] != '-') {
      anon(s);
      continue;
    }
    const entry* e = find(options, s);
    std::optional<std::string> follow;
    // The whole word is tried first, then the part before the first '=': "-o=a=b" finds "-o" and
    // leaves "a=b" as its value.
    if (!e) {
      const auto eq = s.find('=');
      if (eq != std::string::npos) e = find(options, s.substr(0, eq));
      if (!e) fail("unknown option '" + s + "'.\n");
      follow = s.substr(eq + 1);
    }
    // Peeks at the next word without stepping over it, and accepts one that begins with a dash, so
    // "-o -" works.
    auto get_arg = [&]() -> std::string {
      if (follow) return *follow;
      if (current + 1 < argv.size()) return argv[current + 1];
      fail("option '" + s + "' needs an argument.\n");
      return {};
    };
    // An inline value sits in the current word, so the index moves just for a separate one.
    auto consume_arg = [&] {
      if (!follow) ++current;
    };
    auto wrong = [&](const std::string& value, const std::string& expected) {
      fail("wrong argument '" + value + "'; option '" + s + "' expects " + expected + ".\n");
    };
    try {
      if (const auto* u = std::get_if<Unit>(&e->action)) {
        if (follow) wrong(*follow, "no argument");
        u->f();
      } else if (const auto* str = std::get_if<String>(&e->action)) {
        const auto value = get_arg();
        str->f(value);
        consume_arg();
      } else {
        const auto value = get_arg();
        const auto number = ormel::int_of_string_opt(value);
        if (!number) wrong(value, "an integer");
        std::get<Int>(e->action).f(*number);
        consume_arg();
      }
    } catch (const Help&) {
      // The help action throws an empty text because it does not know the table; the usage is
      // filled in here.
      throw Help(usage_string(own_options, usage_msg));
    }
  }
}

}  // namespace og_main::arg

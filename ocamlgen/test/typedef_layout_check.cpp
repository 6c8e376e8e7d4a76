// typedef_layout_check [SCHEMAS] [SEED]: prints random schemas' OCaml type definitions both
// ways, direct where the printer can and through the layout engine, and reports every
// definition where the two differ (none expected). Lengths are drawn around the margin and the
// field column edges, where the direct layouts are decided. The tests run a few seeds; run it by
// hand with more schemas after changing either printer.
#include <fmt/format.h>

#include <cstdlib>
#include <random>
#include <string>

#include "easy_format/easy_format.h"
#include "ormel/failure.h"
#include "ormel/util.h"
#include "ormelgen_emit/typedefs/ocaml.h"

namespace ocaml = ormelgen_emit::ocaml;

namespace {

class schema_maker {
 public:
  explicit schema_maker(unsigned seed) : rng_(seed) {}

  std::string schema() {
    names_.clear();
    std::string text;
    // Named types of many lengths, for field types of many lengths.
    for (int i = 0; i < 6; ++i) {
      names_.push_back(ident('n', length()) + std::to_string(++defs_));
      text += "type " + names_.back() + " = int\n";
    }
    text += "type ('a, 'b) two = ('a * 'b)\n";
    for (int i = 0, n = pick(1, 6); i < n; ++i) text += chance(4) ? sum() : record();
    return text;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int one_in) { return pick(1, one_in) == 1; }

  // Mostly short, often close to the edges, sometimes long.
  int length() {
    switch (pick(0, 3)) {
      case 0:
        return pick(1, 8);
      case 1:
        return pick(1, 30);
      case 2:
        return pick(55, 80);
      default:
        return pick(1, 90);
    }
  }

  std::string ident(char first, int n) {
    std::string s(1, first);
    for (int i = 1; i < n; ++i) s += static_cast<char>(chance(8) ? '_' : 'a' + pick(0, 25));
    return s;
  }

  // Simple types are names applied to one argument at most, whose boxes never break.
  std::string type(int depth, bool with_vars, bool simple = false) {
    const int kind = pick(0, depth > 2 ? 3 : simple ? 6 : 9);
    switch (kind) {
      case 0:
        return "int";
      case 1:
        return "string";
      case 2:
        return names_[pick(0, static_cast<int>(names_.size()) - 1)];
      case 3:
        return with_vars ? "'a" : "bool";
      case 4:
        return type(depth + 1, with_vars, simple) + " option";
      case 5:
      case 6:
        return type(depth + 1, with_vars, simple) + " list";
      case 7:
        return "(" + type(depth + 1, with_vars) + " * " + type(depth + 1, with_vars) + ")";
      case 8:
        return "(" + type(depth + 1, with_vars) + ", " + type(depth + 1, with_vars) + ") two";
      default:
        return "[ A of " + type(depth + 1, with_vars) + " | " + ident('B', length()) + " ]";
    }
  }

  std::string doc() { return chance(12) ? " <doc text=\"Some words to document it.\">" : ""; }

  // Definition names end in a number of their own.
  std::string head(const std::string& params) {
    return "type " + params + ident('t', length()) + std::to_string(++defs_) + doc();
  }

  std::string record() {
    const bool with_vars = chance(4);
    const bool simple = chance(2);
    std::string text = head(with_vars ? (chance(2) ? "'a " : "('a, 'b) ") : "") + " = {";
    for (int i = 0, n = pick(1, 9); i < n; ++i) {
      const auto name = ident('f', length());
      std::string annots = simple ? "" : doc();
      if (chance(6)) annots += " <ocaml mutable>";
      if (chance(10)) annots += " <ocaml name=\"" + ident('o', length()) + "\">";
      text += (i ? "; " : " ") + name + annots + " : " + type(0, with_vars, simple);
    }
    text += " }";
    if (chance(8)) text += " <ocaml repr=\"object\">";
    return text + "\n";
  }

  std::string sum() {
    std::string text = head("") + " = [";
    for (int i = 0, n = pick(1, 8); i < n; ++i)
      text += (i ? " | " : " ") + ident('V', length()) + doc() +
              (chance(2) ? " of " + type(0, false) : "");
    text += " ]";
    if (chance(2)) text += " <ocaml repr=\"classic\">";
    return text + "\n";
  }

  std::mt19937 rng_;
  std::vector<std::string> names_;
  int defs_ = 0;
};

const std::string failure = "failure: ";

// The printed module, or the located error that refuses it (a field named "of" in OCaml): both
// printers must refuse the same schemas with the same message.
template <typename Print>
std::string outcome(const Print& print) {
  try {
    return print();
  } catch (const ormel::Failure& e) {
    return failure + e.what();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int schemas = argc > 1 ? std::atoi(argv[1]) : 2000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
  const std::vector<std::pair<ocaml::pp_convs, std::optional<std::string>>> settings = {
      {ocaml::Deriving_conv{}, std::nullopt},
      {ocaml::Type_conv{{"sexp", "bin_io"}}, "T"},
      {ocaml::Deriving_conv{{"show"}}, std::nullopt},
  };
  schema_maker maker(seed);
  int invalid = 0, checked = 0, refused = 0, differences = 0;
  for (int i = 0; i < schemas; ++i) {
    const auto text = maker.schema();
    // Random names may clash (two fields named "f"): the loader refuses such a schema.
    ormel::ast::full_module m;
    try {
      m = ormel::util::load_string(text).first;
    } catch (const ormel::ast::Ormel_error&) {
      ++invalid;
      continue;
    }
    ocaml::module_groups groups;
    for (auto& g : ormel::util::tsort(m.body)) groups.emplace_back(g.is_cycle, std::move(g.items));
    for (const auto& [convs, aliases] : settings) {
      const auto engine = outcome([&] {
        return easy_format::pretty::to_string(
            *ocaml::document_of_ormel(convs, ocaml::target::Validate, aliases, m.head, groups));
      });
      const auto direct = outcome([&] {
        return ocaml::ocaml_of_ormel(convs, ocaml::target::Validate, aliases, m.head, groups);
      });
      ++checked;
      if (engine.starts_with(failure)) ++refused;
      if (direct != engine && ++differences <= 5)
        fmt::print("difference in\n{}\nengine:\n{}\ndirect:\n{}\n\n", text, engine, direct);
    }
  }
  fmt::print("{} schemas refused by the loader; {} modules compared ({} refused), {} differences\n",
             invalid, checked, refused, differences);
  return differences == 0 ? 0 : 1;
}

// ormel_load_bench [DEFINITIONS]: loads a generated schema of that many definitions (10000 by
// default) with inheritance and expansion, then sorts it, and does the same for twice as many;
// prints the time per definition of each (best of five runs, each in a fresh process) and how
// much doubling costs.
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "ormel/util.h"

namespace {

constexpr int definitions_per_group = 7;

// Seven definitions of the common shapes: records with inheritance, sums, a parameterized
// record and sum, lists, options and tuples; each group also uses the one before it.
std::string group(int i) {
  const int prev = std::max(i - 1, 0);
  return fmt::format(
      R"(type base_{0} = {{ id : int; name : string; tags : string list }}
type ('a, 'b) pair_{0} = {{ first : 'a; ?second : 'b option; all : ('a * 'b) list }}
type 'a tree_{0} = [ Leaf of 'a | Node of 'a tree_{0} list ]
type item_{0} = {{
  inherit base_{0};
  ~parent : item_{0} option;
  pairs : (string, float) pair_{0};
  forest : int tree_{0} list;
  previous : item_{1} nullable;
}}
type shape_{0} = [
  | Circle of float
  | Rect of (float * float)
  | Group of shape_{0} list
  | Tagged of (string, shape_{1}) pair_{0}
]
type event_{0} = [ inherit kind_{0} | Moved of (int * int) | Item of item_{0} option ]
type kind_{0} = [ Created | Deleted of string tree_{0} ]
)",
      i, prev);
}

std::string generate(int definitions) {
  std::string text;
  const int groups = definitions / definitions_per_group;
  for (int i = 0; i < groups; ++i) text += group(i);
  return text;
}

struct timing {
  std::size_t definitions;
  double load_seconds;
  double sort_seconds;
};

timing measure_here(const std::string& text) {
  const ormel::util::load_options options{
      .expand = true, .inherit_fields = true, .inherit_variants = true, .pos_fname = "bench"};
  const auto start = std::chrono::steady_clock::now();
  const auto [m, origins] = ormel::util::load_string(text, options);
  const auto loaded = std::chrono::steady_clock::now();
  const auto groups = ormel::util::tsort(m.body);
  const auto sorted = std::chrono::steady_clock::now();
  if (groups.empty()) std::abort();
  const std::chrono::duration<double> load = loaded - start, sort = sorted - loaded;
  return {m.body.size(), load.count(), sort.count()};
}

// Each run in a process of its own, as a program loads its schema: a run after another would
// find the memory that the first freed and skip the cost of taking it from the system.
timing measure(const std::string& text) {
  int channel[2];
  if (pipe(channel) != 0) std::abort();
  const pid_t child = fork();
  if (child == 0) {
    const timing t = measure_here(text);
    if (write(channel[1], &t, sizeof t) != static_cast<ssize_t>(sizeof t)) _exit(1);
    _exit(0);
  }
  close(channel[1]);
  timing t{};
  const bool complete = read(channel[0], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!complete || status != 0) std::abort();
  return t;
}

// The best of five runs of each text, the runs of the two alternating so that a change in the
// machine's load weighs on both alike.
std::pair<timing, timing> best_of_five(const std::string& once, const std::string& twice) {
  std::pair<timing, timing> best{measure(once), measure(twice)};
  const auto keep_best = [](timing& b, const timing& t) {
    b.load_seconds = std::min(b.load_seconds, t.load_seconds);
    b.sort_seconds = std::min(b.sort_seconds, t.sort_seconds);
  };
  for (int run = 1; run < 5; ++run) {
    keep_best(best.first, measure(once));
    keep_best(best.second, measure(twice));
  }
  return best;
}

void report(int written, const timing& t) {
  fmt::print(
      "{} definitions written, {} after expansion: load {:.3f} s ({:.1f} us each), "
      "sort {:.3f} s ({:.1f} us each)\n",
      written, t.definitions, t.load_seconds, t.load_seconds * 1e6 / written, t.sort_seconds,
      t.sort_seconds * 1e6 / written);
}

}  // namespace

int main(int argc, char** argv) {
  const int definitions = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int written = definitions / definitions_per_group * definitions_per_group;
  const auto [once, twice] = best_of_five(generate(definitions), generate(2 * definitions));
  report(written, once);
  report(2 * written, twice);
  fmt::print("doubling multiplies the load time by {:.2f} and the sort time by {:.2f}\n",
             twice.load_seconds / once.load_seconds, twice.sort_seconds / once.sort_seconds);
}

// ormel_bench [MEGABYTES]: parses a generated schema file of about that size (50 by default)
// and prints the speed of lexing and parsing it in MB/s, each run in a fresh process, best of
// five, against the speed of merely reading the file.
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "ormel/parse_file.h"

namespace {

// One definition of each common shape, numbered so that names differ.
std::string definitions(int i) {
  return fmt::format(
      R"((* Definitions of group {0}. *)
type ('a, 'b) pair_{0} <doc text="A pair of values, the second optional."> = {{
  first : 'a;
  ?second <json name="2nd"> : 'b option;
  ~count : int;
  items : (string * float) list;
  inherit base_{0};
}}
type shape_{0} = [
  | Circle of float
  | Rect <json name="rect"> of (float * float)
  | Named of (string, int) pair_{0} shared
  | Empty
] <ocaml repr="classic">
type text_{0} = string wrap <ocaml t="Text.t" wrap="Text.wrap" unwrap="Text.unwrap">
type items_{0} = shape_{0} nullable list <json repr="object">
)",
      i);
}

std::string generate(std::size_t bytes) {
  std::string text = "<doc text=\"Generated for the benchmark.\">\n";
  for (int i = 0; text.size() < bytes; ++i) text += definitions(i);
  return text;
}

// Each measure in a process of its own, as a program parses its schema: a run after another
// would find the memory that the first freed and skip the cost of taking it from the system.
template <typename F>
double in_fresh_process(F f) {
  int channel[2];
  if (pipe(channel) != 0) std::abort();
  const pid_t child = fork();
  if (child == 0) {
    const double seconds = f();
    if (write(channel[1], &seconds, sizeof seconds) != static_cast<ssize_t>(sizeof seconds))
      _exit(1);
    _exit(0);
  }
  close(channel[1]);
  double seconds = 0;
  const bool complete = read(channel[0], &seconds, sizeof seconds) == sizeof seconds;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!complete || status != 0) std::abort();
  return seconds;
}

// Reading the file whole, the least that parsing it can cost.
double read_seconds(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (text.empty()) std::abort();
  return elapsed.count();
}

// Reading, lexing and parsing the file as the loader does.
double parse_seconds(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const auto m = ormel::parser::parse_file(path, path, 1);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (m.body.empty()) std::abort();
  return elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 50.0;
  const std::string text = generate(static_cast<std::size_t>(megabytes * 1e6));
  const double size = static_cast<double>(text.size()) / 1e6;
  char path[] = "/tmp/ormel_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    std::abort();
  close(fd);
  double reading = in_fresh_process([&] { return read_seconds(path); });
  double parsing = in_fresh_process([&] { return parse_seconds(path); });
  for (int run = 1; run < 5; ++run) {
    reading = std::min(reading, in_fresh_process([&] { return read_seconds(path); }));
    parsing = std::min(parsing, in_fresh_process([&] { return parse_seconds(path); }));
  }
  unlink(path);
  fmt::print("{:.1f} MB read in {:.3f} s: {:.1f} MB/s\n", size, reading, size / reading);
  fmt::print("{:.1f} MB parsed in {:.3f} s: {:.1f} MB/s ({:.1f} times as long as reading)\n",
             size, parsing, size / parsing, parsing / reading);
}

// ormel_bench [MEGABYTES]: parses a generated schema of about that size (10 by default)
// and prints the speed of lexing and parsing in MB/s, best of five runs: from the text held
// in memory, and read from a stream block by block as the loader reads files, with the ratio.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ormel/lexer.h"
#include "ormel/parser.h"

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

double parse_seconds(const std::string& text, bool from_stream) {
  std::istringstream in(text);
  const auto start = std::chrono::steady_clock::now();
  ormel::lexer::lexbuf lb =
      from_stream ? ormel::lexer::lexbuf(in, "bench") : ormel::lexer::lexbuf(text);
  ormel::lexer::init_fname(lb, "bench.ormel", 1);
  const auto m = ormel::parser::full_module(ormel::lexer::token, lb);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (m.body.empty()) std::abort();
  return elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 10.0;
  const std::string text = generate(static_cast<std::size_t>(megabytes * 1e6));
  const double size = static_cast<double>(text.size()) / 1e6;
  double best[2] = {parse_seconds(text, false), parse_seconds(text, true)};
  for (int run = 1; run < 5; ++run)
    for (const bool from_stream : {false, true})
      best[from_stream] = std::min(best[from_stream], parse_seconds(text, from_stream));
  fmt::print("{:.1f} MB parsed in {:.3f} s: {:.1f} MB/s\n", size, best[0], size / best[0]);
  fmt::print("{:.1f} MB read and parsed in {:.3f} s: {:.1f} MB/s ({:.2f} of the above)\n", size,
             best[1], size / best[1], best[0] / best[1]);
}

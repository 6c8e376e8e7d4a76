// The schema loader (parse, check, inheritance, expansion, annotation validation, in this
// order) and the ordering of a module's definitions into dependency groups.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ormel/annot.h"
#include "ormel/ast.h"
#include "ormel/expand.h"
#include "ormel/lexer.h"
#include "ormel/sort.h"

namespace ormel::util {

using type_origins = expand::type_origins;
using sort_group = sort::sort_group<ast::module_item>;

struct load_options {
  std::optional<annot::annot_schema> annot_schema =
      std::nullopt;                                      // validate the final tree against it
  bool expand = false;                                   // monomorphise, with the prefix "_"
  std::optional<bool> keep_parametrized = std::nullopt;  // left to the expansion when absent
  bool debug_names = false;
  bool inherit_fields = false;
  bool inherit_variants = false;
  // The file name of every location; absent: "<stdin>" for the standard input, the path
  // for a file, else the empty name.
  std::optional<std::string> pos_fname = std::nullopt;
  std::int64_t pos_lnum = 1;  // the number of the first input line
};

// The module head as parsed with the body as the passes left it, and the origins of the
// generated names (empty unless expanded). The first failure of a pass escapes unchanged: an
// ast::Ormel_error from the parser, the checks, the expansion and the annotation validation,
// an ormel::Failure from the inheritance (see ormel/failure.h).
using loaded = std::pair<ast::full_module, type_origins>;

loaded read_lexbuf(lexer::lexbuf& lb, const load_options& options = {});
// Reads the stream block by block as the lexer needs it, so that the first error stops an
// endless input, and leaves it open; a read error is a std::system_error.
loaded read_channel(std::istream& in, const load_options& options = {});
// A file that cannot be opened or read is a std::system_error; the file is closed on every path.
loaded load_file(const std::string& path, const load_options& options = {});
loaded load_string(const std::string& text, const load_options& options = {});

// The definitions in groups of mutual recursion, every group after the groups whose types
// it uses; references to unit, bool, int, float, string and abstract do not count.
std::vector<sort_group> tsort(const ast::module_body& body);

}  // namespace ormel::util

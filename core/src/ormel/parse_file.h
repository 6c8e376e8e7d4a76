// Parsing a schema file held whole, on several threads at once when it is large: the tree and
// the first error are exactly those of parsing it in one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ormel/ast.h"

namespace ormel::parser {

// How a text is cut into parts parsed on threads of their own.
struct split_options {
  // The least bytes worth a thread: smaller schemas, nearly all, parse on the caller's thread
  // alone, with no thread started.
  std::size_t min_part = std::size_t{4} << 20;
  unsigned max_threads = 0;  // 0: as many as the hardware runs at once
};

// Parses `text` as full_module parses a lexbuf holding it, its positions starting at line
// `lnum` of file `fname`.
ast::full_module parse_text(const std::string& text, const std::string& fname, std::int64_t lnum,
                            const split_options& split = {});

// Parses the file at `path` as full_module parses a lexbuf reading it: a regular file large
// enough for parts is read whole and parsed as by parse_text, anything else (a smaller file, a
// pipe, a device) block by block as the lexer needs it. A file that cannot be opened or read is
// a std::system_error.
ast::full_module parse_file(const std::string& path, const std::string& fname, std::int64_t lnum,
                            const split_options& split = {});

}  // namespace ormel::parser

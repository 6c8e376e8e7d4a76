// Generated OCaml that tells which of a fixed set of keys a string slice equals: a decision
// tree that tests the length, then only the characters that tell the remaining keys apart.
#pragma once

// Keys abc, abd and wxyz (indices 0, 1, 2) give, as write_ocaml_int_matcher writes them with the
// error code -1 (and exit_with Expr):
//   fun s pos len ->
//     if pos < 0 || len < 0 || pos + len > String.length s then
//       invalid_arg "out-of-bounds substring position or length";
//     match len with
//       | 3 -> (
//           if String.unsafe_get s pos = 'a' && String.unsafe_get s (pos+1) = 'b' then (
//             match String.unsafe_get s (pos+2) with
//               | 'c' -> ( 0 ) | 'd' -> ( 1 ) | _ -> ( -1 )
//           ) else ( -1 )
//         )
//       | 4 -> ( if ... 'w' && ... 'z' then ( 2 ) else ( -1 ) )
//       | _ -> ( -1 )
// The generated code reads the string s, the slice start pos and the slice length len (names
// configurable); characters are read unchecked after one bounds check of the slice.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ormelgen_emit/common/code_text.h"

namespace ormelgen_emit::string_match {

// Where a failed test goes: raise the exception (caught once around the whole matcher, whose
// handler runs the error code), or run the error code written out at every failing point.
struct Exn {
  std::string name;
};
struct Expr {};
using exit_with = std::variant<Exn, Expr>;

struct options {
  std::string string_id = "s";
  std::string pos_id = "pos";
  std::string len_id = "len";
  string_match::exit_with exit_with = Exn{"Exit"};
};

// The substring function `fun s pos len -> ...` at the writer's indentation: the index of the key
// that the slice equals (keys numbered in their order), else the error code (written at
// indentation 0). Fails with std::invalid_argument "String_match.make_tree: duplicate key %S" on
// equal keys (the first of them in input order).
void write_ocaml_int_matcher(code_text& out, const code_text& error,
                             std::span<const std::string_view> keys, const options& o = {});
// Writes the substring functions of write_ocaml_int_matcher with the options given, keeping the
// last few keys met: keys met again in order, with the same error code, at the same indentation
// or deeper, have their function copied, from the second time on, instead of made again (records
// often share their fields). Keys met once cost no copy.
class recent_matchers {
 public:
  explicit recent_matchers(options o) : o_(std::move(o)) {}
  void write(code_text& out, const code_text& error, std::span<const std::string_view> keys);

 private:
  struct met {
    std::string keys;                // the keys one after the other
    std::vector<std::size_t> sizes;  // and their lengths
    std::string error;               // the error code's text
    code_text text;  // the function, written at its indent, once met twice
    bool same(std::span<const std::string_view> other, std::string_view error_text) const;
  };
  // Keeps the keys in place of the oldest, their function not yet written.
  void remember(std::span<const std::string_view> keys, const code_text& error);
  options o_;
  std::array<met, 4> met_;
  std::size_t next_ = 0;  // the one to replace next
};

}  // namespace ormelgen_emit::string_match

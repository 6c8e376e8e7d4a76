// Generated OCaml that tells which of a fixed set of keys a string slice equals: a decision
// tree that tests the length, then only the characters that tell the remaining keys apart.
#pragma once

// Keys abc, abd and wxyz (indices 0, 1, 2) give, as the substring function of
// make_ocaml_int_mapping with the error code -1:
//   match len with
//     | 3 -> (
//         if String.unsafe_get s pos = 'a' && String.unsafe_get s (pos+1) = 'b' then (
//           match String.unsafe_get s (pos+2) with
//             | 'c' -> ( 0 ) | 'd' -> ( 1 ) | _ -> ( -1 )
//         ) else ( -1 )
//       )
//     | 4 -> ( if ... 'w' && ... 'z' then ( 2 ) else ( -1 ) )
//     | _ -> ( -1 )
// The generated code reads the string s, the slice start pos and the slice length len (names
// configurable); characters are read unchecked after one bounds check of the slice.

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ormelgen_emit/indent.h"

namespace ormelgen_emit::string_match {

using code = indent::nodes;
// (key, code to run when the string equals the key); their order fixes the indices.
using cases = std::vector<std::pair<std::string, code>>;

struct Length {};
struct Position {
  int i;
};
struct End {};
using position = std::variant<Length, Position, End>;

struct Int {
  int n;
};
struct Char {
  unsigned char c;
};
using value = std::variant<Int, Char>;

struct test {
  position pos;
  value v;
};

struct tree;
using tree_ptr = std::shared_ptr<const tree>;
// A test of the position whose branches hold the values found there, in ascending order.
struct Node {
  position pos;
  std::vector<std::pair<value, tree_ptr>> branches;
};
// Tests that must all hold before the subtree is entered.
struct Branch {
  std::vector<test> tests;
  tree_ptr subtree;
};
struct Leaf {
  code body;
};
struct tree : std::variant<Node, Branch, Leaf> {
  using std::variant<Node, Branch, Leaf>::variant;
};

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

// Fails with std::invalid_argument "String_match.make_tree: duplicate key %S" on equal keys,
// as every matcher built on it does.
tree_ptr make_tree(const cases& c);
code make_ocaml_expr_factored(const code& error_code, const cases& c, const options& o = {});
// One match of the whole string against the keys as string literals.
code make_ocaml_expr_naive(const code& error_code, const cases& c,
                           const std::string& string_id = "s");
code make_ocaml_expr(bool optimized, const code& error_code, const cases& c, const options& o = {});

// (substring function, index dispatch): `fun s pos len -> ...` yields the index of the key that
// the slice equals, else runs error_code; `match i with ...` runs the code of case i, else
// error_code2. The cases' code moves into the dispatch.
std::pair<code, code> make_ocaml_int_mapping(
    const code& error_code, cases c, const options& o = {},
    const code& error_code2 = {indent::line("assert false")}, const std::string& int_id = "i");

}  // namespace ormelgen_emit::string_match

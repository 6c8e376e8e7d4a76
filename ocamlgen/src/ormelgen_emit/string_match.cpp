/*
 * Generates OCaml code that finds which of a set of keys a substring equals, by testing its length
 * and then single bytes instead of comparing whole strings. The cases are sorted and split into a
 * decision tree, runs without a choice are merged into conjunctions, and the tree is printed as
 * nested match and if expressions. The length is tested before any byte, and the generated
 * unchecked reads depend on that order. A plain match on the whole string is available as the
 * simpler form.
 */
#include "ormelgen_emit/string_match.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <span>
#include <stdexcept>

#include "ormel/quote.h"
#include "ormelgen_emit/overloaded.h"

namespace ormelgen_emit::string_match {

namespace {

using indent::block;
using indent::inline_;
using indent::line;
using indent::seq;
using case_ref = const std::pair<std::string, code>*;

tree_ptr make(tree t) { return std::make_shared<const tree>(std::move(t)); }

// The cast keeps bytes from 128 up positive where char is signed, in line with the unsigned order
// in which std::string compares.
unsigned char byte_at(const std::string& s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// The tests of key s still to pass from the position on.
std::vector<test> finish(const std::string& s, position from) {
  // For the key ab, starting at Length gives the tests length = 2, byte 0 = a and byte 1 = b;
  // starting at Position 1 gives only byte 1 = b; End gives none.
  std::vector<test> tests;
  std::size_t i = 0;
  if (std::holds_alternative<Length>(from)) {
    tests.push_back({Length{}, Int{static_cast<int>(s.size())}});
  } else if (const auto* p = std::get_if<Position>(&from)) {
    i = static_cast<std::size_t>(p->i);
  } else {
    i = s.size();
  }
  for (; i < s.size(); ++i) tests.push_back({Position{static_cast<int>(i)}, Char{byte_at(s, i)}});
  return tests;
}

// A key with nothing left to test becomes a bare leaf, so no Branch is made with an empty
// condition. The empty key taken from Length still gets its test, length = 0.
tree_ptr make_end_branch(const std::string& s, position from, const code& body) {
  auto tests = finish(s, from);
  if (tests.empty()) return make(Leaf{body});
  return make(Branch{std::move(tests), make(Leaf{body})});
}

// The runs of items with the same key, in order: (key, first, end) for each.
template <class F>
void for_each_run(std::span<const case_ref> items, const F& key_of, const auto& take) {
  // Only neighbouring items are joined, so the input must already be sorted by the key. The first
  // item of a run matches its own key, which makes each run at least one item long and lets the
  // loop advance.
  for (auto from = items.begin(); from != items.end();) {
    const auto key = key_of(**from);
    const auto to =
        std::find_if(from, items.end(), [&](case_ref item) { return key_of(*item) != key; });
    take(key, std::span<const case_ref>(from, to));
    from = to;
  }
}

// Cases of one length that agree on every character before position p, in ascending order of
// their characters.
tree_ptr aux(std::size_t p, std::span<const case_ref> group) {
  if (group.empty()) throw std::logic_error("String_match.aux: empty group");
  const auto& [key, body] = *group.front();
  // With one key left there is nothing to choose between, so its remaining bytes are tested
  // together instead of through a node for each byte.
  if (group.size() == 1)
    return make_end_branch(key, p < key.size() ? position{Position{static_cast<int>(p)}} : End{},
                           body);
  // The group has one length and agrees on every byte before p, so reaching the end with two or
  // more keys means that they are equal.
  if (p >= key.size())
    throw std::invalid_argument("String_match.make_tree: duplicate key " + ormel::quote(key));
  std::vector<std::pair<value, tree_ptr>> branches;
  for_each_run(
      group, [&](const auto& item) { return byte_at(item.first, p); },
      [&](unsigned char c, std::span<const case_ref> sub) {
        branches.emplace_back(Char{c}, aux(p + 1, sub));
      });
  return make(Node{Position{static_cast<int>(p)}, std::move(branches)});
}

tree_ptr make_initial_tree(const cases& c) {
  if (c.empty()) return make(Node{Length{}, {}});
  if (c.size() == 1) return make_end_branch(c.front().first, Length{}, c.front().second);
  // By length, then by bytes (compared unsigned); equal keys stay in input order, the first of
  // them named by the error.
  std::vector<case_ref> all;
  all.reserve(c.size());
  // Sorting pointers leaves the keys and their code in place; they point into c, which must stay
  // unchanged until the tree is built.
  for (const auto& item : c) all.push_back(&item);
  std::ranges::stable_sort(all, [](case_ref a, case_ref b) {
    return a->first.size() != b->first.size() ? a->first.size() < b->first.size()
                                              : a->first < b->first;
  });
  std::vector<std::pair<value, tree_ptr>> branches;
  for_each_run(
      all, [](const auto& item) { return item.first.size(); },
      [&](std::size_t n, std::span<const case_ref> sub) {
        branches.emplace_back(Int{static_cast<int>(n)}, aux(0, sub));
      });
  return make(Node{Length{}, std::move(branches)});
}

// Every run of single-branch nodes and branches becomes one conjunction, so that a Node remains
// only where the keys diverge. The run is walked in a loop, so that a long run costs linear time.
tree_ptr make_branches(const tree_ptr& t) {
  // For the keys bar and baz the tests gathered here are length = 3, byte 0 = b and byte 1 = a,
  // and the node at position 2 with its branches r and z remains.
  std::vector<test> tests;
  auto current = t;
  while (true) {
    if (const auto* node = std::get_if<Node>(current.get()); node && node->branches.size() == 1) {
      tests.push_back({node->pos, node->branches.front().first});
      // The node pointer stays valid although current moves on, because t still owns the whole
      // tree.
      current = node->branches.front().second;
    } else if (const auto* branch = std::get_if<Branch>(current.get())) {
      tests.insert(tests.end(), branch->tests.begin(), branch->tests.end());
      current = branch->subtree;
    } else {
      break;
    }
  }
  tree_ptr merged = current;
  if (const auto* node = std::get_if<Node>(current.get())) {
    std::vector<std::pair<value, tree_ptr>> branches;
    for (const auto& [v, sub] : node->branches) branches.emplace_back(v, make_branches(sub));
    merged = make(Node{node->pos, std::move(branches)});
  }
  if (tests.empty()) return merged;
  return make(Branch{std::move(tests), merged});
}

// Appends the OCaml expression of the substring's byte at offset i.
void append_char_at(std::string& out, const options& o, int i) {
  // At a nonzero offset the sum needs its parentheses, since OCaml applies a function before it
  // adds. The read is unchecked, so the generated code must have established the length first.
  if (i == 0)
    fmt::format_to(std::back_inserter(out), FMT_COMPILE("String.unsafe_get {} {}"), o.string_id,
                   o.pos_id);
  else
    fmt::format_to(std::back_inserter(out), FMT_COMPILE("String.unsafe_get {} ({}+{})"),
                   o.string_id, o.pos_id, i);
}

std::string get_value(const options& o, const position& p) {
  return std::visit(
      overloaded{
          [&](const Length&) { return o.len_id; },
          [&](const Position& q) {
            std::string value;
            append_char_at(value, o, q.i);
            return value;
          },
          [](const End&) -> std::string { throw std::logic_error("String_match.get_value: End"); },
      },
      p);
}

std::string make_pattern(const value& v) {
  return std::visit(overloaded{
                        [](const Int& n) { return std::to_string(n.n); },
                        [](const Char& c) { return ormel::quote_char(static_cast<char>(c.c)); },
                    },
                    v);
}

// Lengths pair only with integers and positions only with characters; a mixed pair means a
// malformed tree and throws.
void append_branch_test(std::string& out, const options& o, const test& t) {
  if (std::holds_alternative<Length>(t.pos) && std::holds_alternative<Int>(t.v)) {
    fmt::format_to(std::back_inserter(out), FMT_COMPILE("{} = {}"), o.len_id, std::get<Int>(t.v).n);
  } else if (std::holds_alternative<Position>(t.pos) && std::holds_alternative<Char>(t.v)) {
    append_char_at(out, o, std::get<Position>(t.pos).i);
    out += " = ";
    out += ormel::quote_char(static_cast<char>(std::get<Char>(t.v).c));
  } else {
    throw std::logic_error("String_match.make_branch_test");
  }
}

// A copy of error_code goes into the fallback of each Node and each Branch, so a long one is
// repeated throughout the output.
code map_to_ocaml(const options& o, const code& error_code, const tree& t) {
  return std::visit(
      overloaded{
          [&](const Leaf& l) { return l.body; },
          [&](const Node& n) {
            indent::nodes cases;
            for (const auto& [v, sub] : n.branches)
              cases.push_back(
                  inline_(seq(line(FMT_COMPILE("| {} -> ("), make_pattern(v)),
                              block(seq(block(map_to_ocaml(o, error_code, *sub)), line(")"))))));
            return seq(line(FMT_COMPILE("match {} with"), get_value(o, n.pos)),
                       block(seq(inline_(std::move(cases)), line("| _ -> ("),
                                 block(seq(block(error_code), line(")"))))));
          },
          [&](const Branch& b) {
            std::string tests;
            for (const auto& t : b.tests) {
              if (!tests.empty()) tests += " && ";
              append_branch_test(tests, o, t);
            }
            // The tests keep their order from the tree and && stops at the first false one, so a
            // failed length test prevents the byte reads after it.
            return seq(line(FMT_COMPILE("if {} then ("), tests),
                       block(map_to_ocaml(o, error_code, *b.subtree)), line(")"), line("else ("),
                       block(error_code), line(")"));
          },
      },
      static_cast<const std::variant<Node, Branch, Leaf>&>(t));
}

}  // namespace

tree_ptr make_tree(const cases& c) { return make_branches(make_initial_tree(c)); }

code make_ocaml_expr_factored(const code& error_code, const cases& c, const options& o) {
  if (c.empty()) return error_code;
  // Misses raise the exception and a single handler holds error_code, which therefore appears
  // once. The case bodies also run inside the try, so the same exception raised by one of them
  // ends in that handler too.
  if (const auto* exn = std::get_if<Exn>(&o.exit_with)) {
    auto matcher = map_to_ocaml(o, {line(FMT_COMPILE("raise ({})"), exn->name)}, *make_tree(c));
    return seq(line("try"), block(std::move(matcher)), line(FMT_COMPILE("with {} -> ("), exn->name),
               block(seq(block(error_code), line(")"))));
  }
  return map_to_ocaml(o, error_code, *make_tree(c));
}

// Matches the whole of string_id and ignores any position and length. Equal keys are not rejected
// here as they are in the factored form; OCaml takes the first matching case.
code make_ocaml_expr_naive(const code& error_code, const cases& c, const std::string& string_id) {
  indent::nodes entries;
  for (const auto& [key, body] : c)
    entries.push_back(inline_(seq(line(FMT_COMPILE("| {} ->"), ormel::quote(key)), block(body))));
  return seq(line(FMT_COMPILE("match {} with"), string_id),
             block(seq(inline_(std::move(entries)), line("| _ ->"), block(error_code))));
}

code make_ocaml_expr(bool optimized, const code& error_code, const cases& c, const options& o) {
  if (optimized) return make_ocaml_expr_factored(error_code, c, o);
  return make_ocaml_expr_naive(error_code, c, o.string_id);
}

// Splits the match into two pieces: a function from a substring to the index of its key in c, and
// a match from that index to the key's code. With the keys a and b, b yields 1 and the second
// piece runs the code under 1. Both number the cases by their place in c, so the order must not
// change between them.
std::pair<code, code> make_ocaml_int_mapping(const code& error_code, cases c, const options& o,
                                             const code& error_code2, const std::string& int_id) {
  cases indices;
  indices.reserve(c.size());
  for (std::size_t i = 0; i < c.size(); ++i)
    indices.emplace_back(c[i].first, code{line(std::to_string(i))});
  auto matcher = make_ocaml_expr_factored(error_code, indices, o);
  // The bounds are checked before the matcher because its byte reads are not. Position 2 with
  // length 3 in a string of 4 bytes gives 5 > 4 and raises through invalid_arg.
  auto substring = seq(
      line(FMT_COMPILE("fun {} {} {} ->"), o.string_id, o.pos_id, o.len_id),
      block(seq(line(FMT_COMPILE("if {0} < 0 || {1} < 0 || {0} + {1} > String.length {2} then"),
                     o.pos_id, o.len_id, o.string_id),
                block(seq(line("invalid_arg " +
                               ormel::quote("out-of-bounds substring position or length") + ";"))),
                inline_(std::move(matcher)))));
  // The code of each case can be moved out now, as the index table above copied only the keys.
  indent::nodes entries;
  for (std::size_t i = 0; i < c.size(); ++i)
    entries.push_back(inline_(seq(line(FMT_COMPILE("| {} ->"), i), block(std::move(c[i].second)))));
  auto dispatch = seq(line(FMT_COMPILE("match {} with"), int_id),
                      block(seq(inline_(std::move(entries)), line("| _ -> ("),
                                block(seq(block(error_code2), line(")"))))));
  return {std::move(substring), std::move(dispatch)};
}

}  // namespace ormelgen_emit::string_match

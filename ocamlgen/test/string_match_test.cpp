// The generated key matchers: goldens of the printed code (data/string_match/, rewritten by
// scripts/regen-goldens), the duplicate-key failure, and an OCaml program that runs the matchers
// for many keys against List.assoc.
#include "ormelgen_emit/string_match/string_match.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "ormel/quote.h"
#include "run_program.h"

namespace {

namespace sm = ormelgen_emit::string_match;
using ormelgen_emit::code_text;
using ormelgen_emit::operator""_code;

// The _code suffix applies to literals only, so run-time text gets in by filling the single
// placeholder of a fixed template.
code_text text(std::string_view s) {
  code_text t;
  t.emit("$text$"_code, {{"text", s}});
  return t;
}

// Key order matters: a generated matcher returns a key's position in this list, so "ab", "ac" give
// 0 and 1. The error text is what the OCaml code yields when no key matches. The default "E"
// serves tests that only look at the printed text; a matcher that is to be compiled needs a real
// expression, such as -1.
std::string matcher(const std::vector<std::string>& keys, const sm::exit_with& exit_by,
                    std::string_view error = "E") {
  // The views borrow the caller's strings, which outlive the call; the result is copied out of the
  // local buffer before it goes away.
  const std::vector<std::string_view> views(keys.begin(), keys.end());
  code_text out;
  sm::write_ocaml_int_matcher(out, text(error), views, {.exit_with = exit_by});
  return std::string(out.view());
}

// The two ways a matcher can leave on a miss, run side by side by the tests. Exit is an exception
// of OCaml's standard library, so the compiled program needs no declaration for it.
const sm::exit_with exn = sm::Exn{"Exit"};
const sm::exit_with expr = sm::Expr{};

// Each case's name is both its golden's file name and its label in a failure message, so renaming
// a case means renaming its file. The matchers are generated while the table is built, before any
// file is read or written.
TEST(StringMatch, Goldens) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"expr_abc_abd_wxyz", matcher({"abc", "abd", "wxyz"}, expr, "-1")},
      {"no_key_expr", matcher({}, expr, "-1")},
      {"exn_ab_ac", matcher({"ab", "ac"}, exn)},
      {"single_key", matcher({"id"}, exn)},
      {"no_key", matcher({}, exn)},
      {"empty_key_among_others", matcher({"b", "", "a"}, expr)},
      {"empty_key_alone", matcher({""}, expr)},
      {"late_bytes", matcher({"field_number_10", "field_number_11", "field_number_2x"}, expr)},
      {"bytes_above_127", matcher({"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\x7f", "a't", "a\\t", "x\xff",
                                   "x\x80", "xb", "x\x7f"},
                                  expr)},
      // A line holding a newline prints the rest unindented, wherever the error code goes.
      {"newline_in_error_code", matcher({"ab", "ac", "b"}, expr, "f\n  x")},
      {"newline_in_error_code_exn", matcher({"ab", "ac"}, exn, "f\n  x")},
  };
  const std::string dir = std::string(ORMEL_TEST_DATA) + "/string_match/";
  for (const auto& [name, actual] : cases) {
    SCOPED_TRACE(name);
    const auto path = dir + name + ".ml";
    // Only the variable's presence counts, so even an empty value or 0 rewrites the goldens. The
    // temporary stream closes at the end of this statement, so the read below sees the new text
    // and the comparison then passes; a change in output shows up only as a change in the data
    // directory.
    if (std::getenv("ORMELGEN_REGEN_GOLDENS")) std::ofstream(path, std::ios::binary) << actual;
    EXPECT_EQ(actual, og_test::read_file(path));
  }
}

TEST(StringMatch, DuplicateKeys) {
  // The repeated keys are also placed apart, at positions 0 and 2, so comparing neighbours in the
  // given order would not find them. The last message shows the key as an OCaml literal: byte 255
  // becomes \255 and the quote gets a backslash.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"ab", "x", "ab"}, "String_match.make_tree: duplicate key \"ab\""},
      {{"", ""}, "String_match.make_tree: duplicate key \"\""},
      {{"\xff\"", "a", "\xff\""}, "String_match.make_tree: duplicate key \"\\255\\\"\""},
  };
  for (const auto& [keys, message] : cases) {
    try {
      // The returned text is of no interest here; reaching the next line means nothing was thrown.
      // An exception of another type passes the handler and fails the test through GoogleTest.
      matcher(keys, expr);
      ADD_FAILURE() << "no failure";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

// Kept matchers are copied only where the same keys, in the same order, come with the same
// error code at the same indentation or deeper: each call writes what a fresh matcher would.
TEST(StringMatch, RecentMatchersWriteWhatIsMadeAfresh) {
  // The keys view string literals, which live for the whole run, so they stay valid however long a
  // matcher is kept.
  struct call {
    std::vector<std::string_view> keys;
    int indent;
    std::string error;
  };
  // One object goes through these calls in order, so what a row exercises depends on the rows
  // before it. Inserting, removing or moving a row can turn a copy into a fresh matcher, and the
  // test would still pass while checking less.
  const std::vector<call> calls = {
      {{"id", "name"}, 4, "-1"},
      {{"id", "name"}, 4, "-1"},  // met twice: kept
      {{"id", "name"}, 4, "-1"},  // copied
      {{"id", "name"}, 8, "-1"},  // copied deeper
      {{"id", "name"}, 2, "-1"},  // shallower: made again
      {{"id", "name"}, 2, "-1"},
      {{"name", "id"}, 2, "-1"},          // other order, other indices
      {{"id", "name"}, 2, "g; -1"},       // other error code
      {{"id", "name"}, 2, "f\n  x; -1"},  // a newline within the error code's line
      {{"id", "name"}, 2, "f\n  x; -1"},
      {{"id", "name"}, 6, "f\n  x; -1"},
      {{"id", "nam"}, 2, "-1"},
      {{"idname"}, 2, "-1"},  // the same bytes in other keys
      {{"", "a"}, 2, "-1"},
      {{"", "a"}, 2, "-1"},
      {{"\xc3\xa9t\xc3\xa9", "a"}, 2, "-1"},
      {{"id", "name"}, 2, "-1"},  // forgotten by now
      {{"id", "name"}, 2, "-1"},
  };
  sm::recent_matchers recent({.exit_with = expr});
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& [keys, indent, error_text] = calls[i];
    // This value lives for one round only, so a matcher kept for later rounds cannot lean on a
    // reference to it.
    const auto error = text(error_text);
    code_text kept, fresh;
    // Both buffers start with the same text and indentation, so a difference afterwards comes from
    // the matcher. The text also puts the matcher at an offset other than 0, where a copy that
    // reused old positions unchanged would show.
    kept.emit("before"_code);
    fresh.emit("before"_code);
    kept.indent = fresh.indent = indent;
    recent.write(kept, error, keys);
    sm::write_ocaml_int_matcher(fresh, error, keys, {.exit_with = expr});
    EXPECT_EQ(kept.view(), fresh.view());
    // Equal text does not prove equal starts, so these are compared on their own.
    EXPECT_EQ(kept.starts, fresh.starts);
  }
}

// Keys that share lengths and prefixes, with quotes, blanks, NUL and bytes above 127.
const std::vector<std::string> many_keys = {"",
                                            "a",
                                            "b",
                                            "ab",
                                            "ac",
                                            "abc",
                                            "abd",
                                            "abcd",
                                            "abce",
                                            "abcf",
                                            "id",
                                            "ids",
                                            "idx",
                                            "name",
                                            "nama",
                                            "nbme",
                                            "type",
                                            "typo",
                                            "tape",
                                            "field_1",
                                            "field_2",
                                            "field_10",
                                            "field_11",
                                            "field_12",
                                            "field_20",
                                            "x\xc3\xa9",
                                            "x\xc3\xa8",
                                            "x\x7f",
                                            "x\x80",
                                            "x\xff",
                                            "quo'te",
                                            "back\\slash",
                                            "dq\"",
                                            "tab\t",
                                            "nl\n",
                                            std::string("nul\0", 4),
                                            "zzzzzzzzzzzzzzzzzzzz",
                                            "zzzzzzzzzzzzzzzzzzzy",
                                            "AAA",
                                            "AAB"};

// Each matcher must agree with List.assoc on every key, on slices inside longer strings and
// on random non-keys near the keys; the substring function must refuse a slice outside its
// string.
TEST(StringMatch, GeneratedOcamlAgreesWithListAssoc) {
  std::string keys = "[";
  // The opening bracket alone has size 1, so a larger size means an element is already there. The
  // first key is empty but adds its two quotes, giving size 3, and the second gets its separator.
  for (const auto& k : many_keys) keys += (keys.size() > 1 ? "; " : "") + ormel::quote(k);
  keys += "]";
  // Each matcher is a function of a string, a position and a length, and -1 on a miss agrees with
  // what expected returns. The padding makes "ab" the slice at 2 of length 2 in "<<ab>", so
  // reading from 0 or past the slice gives a mismatch. The fixed random seed makes a failure
  // repeatable. The refused slices of "abc" are a negative start, a negative length, an end at 4
  // beyond the length 3, and an empty slice starting at 4.
  const auto program = "let keys = " + keys + "\n\nlet by_exn =\n" +
                       matcher(many_keys, exn, "-1") + "\nlet by_expr =\n" +
                       matcher(many_keys, expr, "-1") + R"(
let expected s =
  let rec find i = function [] -> -1 | k :: rest -> if k = s then i else find (i + 1) rest in
  find 0 keys

let check s =
  let e = expected s in
  let padded = "<<" ^ s ^ ">" in
  let got = [ by_exn padded 2 (String.length s); by_expr padded 2 (String.length s) ] in
  if List.exists (fun g -> g <> e) got then failwith (Printf.sprintf "mismatch on %S" s)

let mutate k =
  let n = String.length k in
  let alphabet = "abcdxyz_12\000\127\128\255'\"\\" in
  let any () = alphabet.[Random.int (String.length alphabet)] in
  match Random.int 4 with
  | 0 when n > 0 -> String.mapi (fun i c -> if i = Random.int n then any () else c) k
  | 1 when n > 0 -> String.sub k 0 (n - 1)
  | 2 -> k ^ String.make 1 (any ())
  | _ -> String.init (Random.int 6) (fun _ -> any ())

let () =
  List.iter check keys;
  Random.init 7;
  for _ = 1 to 20000 do
    check (mutate (List.nth keys (Random.int (List.length keys))))
  done;
  List.iter
    (fun (pos, len) ->
      match by_expr "abc" pos len with
      | exception Invalid_argument _ -> ()
      | _ -> failwith "no bounds check")
    [ (-1, 1); (0, -1); (2, 2); (4, 0) ];
  print_string "ok"
)";
  const auto dir = og_test::fresh_dir("string_match_ocaml");
  og_test::write_file(dir / "main.ml", program);
  const auto flags = og_test::read_file(OG_OCAML_DEV_FLAGS);
  // The shell is needed for finding ocamlfind on the path, which execv does not search, and for
  // chaining the two steps. Only the first line of the flags file is used, as a newline would cut
  // the command in two. There is no skip here: without the OCaml tools the test fails.
  const auto r = og_test::run_program(
      "/bin/sh",
      {"sh", "-c",
       "ocamlfind ocamlopt " + flags.substr(0, flags.find('\n')) + " main.ml -o main && ./main"},
      dir);
  // A failed compilation and a failed check both end in a nonzero status, and the streams printed
  // here tell which it was.
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  // The program prints this after its last check, so the text shows that it ran to the end.
  EXPECT_EQ(r.out, "ok");
}

}  // namespace

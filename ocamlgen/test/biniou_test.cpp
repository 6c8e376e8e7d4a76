// The Biniou name hash and hashtag bytes: known vectors, and the Biniou library itself as an
// oracle over every single byte and a spread of longer names.
#include "ormelgen_emit/biniou/biniou.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ormel/quote.h"
#include "run_program.h"

namespace {

namespace biniou = ormelgen_emit::biniou;

std::string hex(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) out += fmt::format("{:02x}", c);
  return out;
}

TEST(HashName, KnownVectors) {
  struct vector {
    std::string name;
    int hash;
    std::string tag_with_arg, tag_without_arg;
  };
  const std::vector<vector> cases = {
      {"", 0, "80000000", "00000000"},
      {"a", 97, "80000061", "00000061"},
      // Bytes above 127 count as unsigned.
      {"\xff", 255, "800000ff", "000000ff"},
      {"\x80\x81", 28673, "80007001", "00007001"},
      {"\xe9t\xe9", 11612958, "80b1331e", "00b1331e"},
      {"Hello", 938386162, "b7eea2f2", "37eea2f2"},
      // Negative: bit 30 set; the two known names that clash.
      {"aaazaa", -487137543, "e2f6def9", "62f6def9"},
      {"cctakw", -487137543, "e2f6def9", "62f6def9"},
      {"field_name_that_is_long", -500970808, "e223cac8", "6223cac8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ormel::quote(c.name));
    EXPECT_EQ(biniou::hash_name(c.name), c.hash);
    EXPECT_EQ(hex(biniou::string_of_hashtag(c.hash, true)), c.tag_with_arg);
    EXPECT_EQ(hex(biniou::string_of_hashtag(c.hash, false)), c.tag_without_arg);
  }
}

std::vector<std::string> oracle_names() {
  std::vector<std::string> names{""};
  for (int b = 0; b < 256; ++b) names.emplace_back(1, static_cast<char>(b));
  // Names of growing length whose bytes cover the whole range, so that the 31-bit wrap is
  // exercised many times over.
  std::string s;
  for (int i = 0; i < 200; ++i) {
    s += static_cast<char>((i * 97 + 13) % 256);
    names.push_back(s);
  }
  return names;
}

TEST(HashName, MatchesTheBiniouLibrary) {
  if (std::system("ocamlfind query biniou >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ocamlfind or biniou is not installed";
  const auto names = oracle_names();
  std::string program = "let print s =\n"
                        "  let h = Bi_io.hash_name s in\n"
                        "  Printf.printf \"%d %S %S\\n\" h (Bi_io.string_of_hashtag h true)\n"
                        "    (Bi_io.string_of_hashtag h false)\n"
                        "let () =\n";
  std::string expected;
  for (const auto& n : names) {
    program += "  print " + ormel::quote(n) + ";\n";
    const int h = biniou::hash_name(n);
    expected += fmt::format("{} {} {}\n", h, ormel::quote(biniou::string_of_hashtag(h, true)),
                            ormel::quote(biniou::string_of_hashtag(h, false)));
  }
  const auto dir = og_test::fresh_dir("biniou_oracle");
  og_test::write_file(dir / "oracle.ml", program + "  ()\n");
  const auto run = og_test::run_program(
      "/bin/sh",
      {"sh", "-c", "ocamlfind ocamlopt -package biniou -linkpkg oracle.ml -o oracle && ./oracle"},
      dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);
  std::filesystem::remove_all(dir);
}

}  // namespace

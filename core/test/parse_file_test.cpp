#include "ormel/parse_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <typeinfo>

#include "easy_format/easy_format.h"
#include "ormel/annot.h"
#include "ormel/lexer.h"
#include "ormel/parser.h"
#include "ormel/print.h"

namespace {

using namespace ormel::ast;

int next_id() { return std::stoi(ormel::annot::create_id()); }

// Every location of a node or of an annotation's section or field, in the walk's order.
std::string locations(const full_module& m) {
  const auto with_annot = [](const loc& l, const annot& a, std::string s) {
    s += string_of_loc(l) + "\n";
    for (const auto& section : a) {
      s += " " + string_of_loc(section.loc) + "\n";
      for (const auto& f : section.fields) s += "  " + string_of_loc(f.loc) + "\n";
    }
    return s;
  };
  const auto node_loc = [](const auto& node) {
    return std::visit([](const auto& x) { return x.loc; }, node);
  };
  fold_annot_fns<std::string> fns;
  fns.module_head = [&](const module_head& h, const annot& a, std::string s) {
    return with_annot(h.loc, a, std::move(s));
  };
  fns.type_def = [&](const type_def& d, const annot& a, std::string s) {
    return with_annot(d.loc, a, std::move(s));
  };
  fns.type_expr = [&](const type_expr& e, const annot& a, std::string s) {
    return with_annot(loc_of_type_expr(e), a, std::move(s));
  };
  fns.variant = [&](const variant& v, const annot& a, std::string s) {
    return with_annot(node_loc(v), a, std::move(s));
  };
  fns.cell = [&](const cell& c, const annot& a, std::string s) {
    return with_annot(c.loc, a, std::move(s));
  };
  fns.field = [&](const field& f, const annot& a, std::string s) {
    return with_annot(node_loc(f), a, std::move(s));
  };
  return fold_annot(fns, &m, std::string());
}

// The printed tree with the ids from `first` on counted from it: parses take their ids from
// the counter in turn.
std::string relative_ids(const std::string& printed, int first) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = printed.find("id=\"", from)) != std::string::npos;) {
    const std::size_t digits = at + 4;
    std::size_t end = digits;
    while (end < printed.size() && std::isdigit(static_cast<unsigned char>(printed[end]))) ++end;
    out.append(printed, from, digits - from);
    const std::string number = printed.substr(digits, end - digits);
    if (!number.empty() && number.size() < 9 && std::stoi(number) >= first) {
      out += "#" + std::to_string(std::stoi(number) - first);
    } else {
      out += number;
    }
    from = end;
  }
  return out.append(printed, from);
}

// The outcome of a parse: the tree as printed and every location in it; or the kind and
// message of its failure. Then the number of share ids it took.
template <typename Parse>
std::string outcome(const Parse& parse) {
  const int first = next_id() + 1;
  std::string out;
  try {
    const full_module m = parse();
    out = relative_ids(easy_format::pretty::to_string(*ormel::print::format(m)), first) +
          locations(m);
  } catch (const std::exception& e) {
    out = std::string(typeid(e).name()) + ": " + e.what();
  }
  return out + "\nids taken: " + std::to_string(next_id() - first);
}

std::string sequential(const std::string& text, const std::string& fname, int lnum) {
  return outcome([&] {
    ormel::lexer::lexbuf lb(text);
    ormel::lexer::init_fname(lb, fname, lnum);
    return ormel::parser::full_module(ormel::lexer::token, lb);
  });
}

std::string in_parts(const std::string& text, const std::string& fname, int lnum,
                     unsigned threads) {
  return outcome([&] { return ormel::parser::parse_text(text, fname, lnum, {1, threads}); });
}

// Texts cut into parts at every place that a number of parts gives, the cuts falling inside
// comments, strings and definitions as well as between definitions.
TEST(ParseText, InPartsAsInOnePass) {
  const std::string cases[] = {
      "type a = int\ntype b = string list\ntype c = { x : a; ?y : b option }\ntype d = [ A | B of "
      "c ]\ntype e = (a * b) shared\n",
      // A line beginning with "type" within a comment, a nested comment, strings and a doc text.
      "type a = int\n(* old:\ntype b = int *)\ntype c = int\n(* (* *)\ntype d = int\n*)\ntype e "
      "= int\n",
      "type a <doc text=\"one\ntype b = int\ntwo\"> = int\ntype c = int <x y='\ntype d = int'>\n"
      "type e = int\n",
      "type a = int (* \"*)\ntype b = int\" *)\ntype c = int\n",
      // A head annotation; then one without a line break between definitions.
      "<doc text=\"head\">\ntype a = int\ntype b = a list\ntype c = int type d = int\ntype e = "
      "int",
      "type a = int type b = int type c = int type d = int type e = int",
      "type a = int\r\ntype b = string\r\n\r\ntype\tc = int\r\ntype d = [ A ]\r\n",
      "type a = int shared\ntype b = (int shared * string <share id=\"7\"> shared)\n"
      "type c = int shared list\ntype d = int shared\n",
      // Errors in the first part, in a middle one, in the last, and in two at once.
      "type a = int =\ntype b = int\ntype c = int\ntype d = int\ntype e = int\ntype f = int\n",
      "type a = int\ntype b = int\ntype c = int shared\ntype d = { x }\ntype e = int\ntype f = "
      "int\n",
      "type a = int\ntype b = int\ntype c = int\ntype d = int\ntype e = int\ntype f = int ]\n",
      "type a = int\ntype b = int ]\ntype c = int\ntype d = int\ntype e = int\ntype f = int ]\n",
      "type a = int\ntype b = int\ntype c = int\ntype d = int\ntype e = int\ntype f = int $\n",
      "type a = int\ntype b = int\ntype c = \"int\ntype d = int\ntype e = int\n",
      "type a = int\ntype b = int\n(* type c = int\ntype d = int\ntype e = int\n",
      "type a = int\ntype b = int\nlet c = int\ntype d = int\ntype e = int\n",
      "type a = int\ntype b = int list list list list list list list list list list list list "
      "list\ntype c = (int, int) list\ntype d = int\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const std::string expected = sequential(text, "f.ormel", 3);
    for (unsigned threads = 2; threads <= 24; ++threads) {
      EXPECT_EQ(in_parts(text, "f.ormel", 3, threads), expected) << threads << " threads";
    }
  }
}

// Every schema of the project, valid or not, cut at random places.
TEST(ParseText, ProjectSchemasInRandomParts) {
  namespace fs = std::filesystem;
  const auto root = fs::path(ORMEL_TEST_DATA) / ".." / ".." / "..";
  std::mt19937 random(20);
  int schemas = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const auto name = it->path().filename().string();
    if (it->is_directory() &&
        (name.starts_with(".") || name.starts_with("build") || name == "node_modules")) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->path().extension() != ".ormel") continue;
    SCOPED_TRACE(it->path().string());
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string expected = sequential(text.str(), name, 1);
    for (int run = 0; run < 3; ++run) {
      const unsigned threads = 2 + random() % 40;
      EXPECT_EQ(in_parts(text.str(), name, 1, threads), expected) << threads << " threads";
    }
    ++schemas;
  }
  EXPECT_GT(schemas, 100);
}

// A text smaller than the least part is parsed on one thread, as a text without any line
// that a part could start at.
TEST(ParseText, SmallTextsInOnePart) {
  const std::string text = "type a = int shared\ntype b = int shared\n";
  const std::string expected = sequential(text, "f", 1);
  EXPECT_EQ(outcome([&] { return ormel::parser::parse_text(text, "f", 1, {1000, 4}); }), expected);
  EXPECT_EQ(outcome([&] { return ormel::parser::parse_text(text, "f", 1, {}); }), expected);
}

// Line numbers out of range fail as in one pass: at the start, and in a later part.
TEST(ParseText, LineNumbersOutOfRange) {
  const std::string text = "type a = int\ntype b = int\ntype c = int\ntype d = int\n";
  for (const std::int64_t lnum : {std::int64_t{1} << 31, std::int64_t{2147483646}}) {
    const std::string expected = outcome([&] {
      ormel::lexer::lexbuf lb(text);
      ormel::lexer::init_fname(lb, "f", lnum);
      return ormel::parser::full_module(ormel::lexer::token, lb);
    });
    EXPECT_EQ(outcome([&] {
                return ormel::parser::parse_text(text, "f", lnum, {1, 4});
              }),
              expected);
  }
}

// A file is read whole, a stream block by block; a file that cannot be read fails as the
// stream's reading does.
TEST(ParseFile, FilesAndOtherInputs) {
  char path[] = "/tmp/parse_file_test_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string text =
      "<doc text=\"h\">\ntype a = int\ntype b = a list\ntype c = b\ntype d = c\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  const std::string expected = sequential(text, "g", 2);
  EXPECT_EQ(outcome([&] { return ormel::parser::parse_file(path, "g", 2); }), expected);
  EXPECT_EQ(outcome([&] { return ormel::parser::parse_file(path, "g", 2, {1, 4}); }), expected);
  unlink(path);
  const std::string missing = outcome([&] { return ormel::parser::parse_file(path, "g", 2); });
  EXPECT_NE(missing.find("No such file or directory"), std::string::npos) << missing;
  const std::string directory = outcome([] { return ormel::parser::parse_file("/", "/", 1); });
  EXPECT_NE(directory.find("Is a directory"), std::string::npos) << directory;
}

}  // namespace

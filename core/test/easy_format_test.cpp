// Compares the layout engine with the easy-format library: every document in the data files
// was rendered by the library itself (see oracle/regen-easy-format-data), and the engine must
// give the same bytes.
#include "easy_format/easy_format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace ef = easy_format;

// Reads the prefix form written by the oracle (see oracle/easy_format_oracle.ml).
class doc_reader {
 public:
  explicit doc_reader(const std::string& line) : s_(line) {}

  ef::node_ptr node() {
    const auto kind = word();
    if (kind == "A") return ef::atom(text());
    if (kind == "L") return list();
    if (kind == "B") return label();
    throw std::runtime_error("bad node kind " + kind);
  }

 private:
  ef::node_ptr list() {
    auto opening = text();
    auto separator = text();
    auto closing = text();
    const auto flags = word();
    ef::list_param p;
    p.space_after_opening = flags.at(0) == 'T';
    p.space_after_separator = flags.at(1) == 'T';
    p.space_before_separator = flags.at(2) == 'T';
    p.separators_stick_left = flags.at(3) == 'T';
    p.space_before_closing = flags.at(4) == 'T';
    p.stick_to_label = flags.at(5) == 'T';
    p.align_closing = flags.at(6) == 'T';
    const auto w = word();
    p.wrap_body = w == "W"   ? ef::wrap::Wrap_atoms
                  : w == "F" ? ef::wrap::Force_breaks
                             : ef::wrap::No_breaks;
    p.indent_body = std::stoi(word());
    const auto count = std::stoi(word());
    std::vector<ef::node_ptr> children;
    for (int i = 0; i < count; ++i) children.push_back(node());
    return ef::list(opening, separator, closing, p, children);
  }

  ef::node_ptr label() {
    ef::label_param p;
    p.space_after_label = word() == "T";
    p.indent_after_label = std::stoi(word());
    auto lab = node();
    auto body = node();
    return ef::label(lab, p, body);
  }

  std::string word() {
    const auto end = s_.find(' ', pos_);
    auto w = s_.substr(pos_, end - pos_);
    pos_ = end == std::string::npos ? s_.size() : end + 1;
    return w;
  }

  std::string text() {
    if (s_.at(pos_) != '"') throw std::runtime_error("string expected");
    std::string t;
    for (++pos_; s_.at(pos_) != '"'; ++pos_) {
      if (s_[pos_] == '\\') {
        ++pos_;
        t += s_.at(pos_) == 'n' ? '\n' : s_[pos_];
      } else {
        t += s_[pos_];
      }
    }
    pos_ += 2;  // the quote and the blank after it
    return t;
  }

  const std::string& s_;
  std::size_t pos_ = 0;
};

std::string unquote(const std::string& line) {
  const std::string doc = "A " + line;
  return std::get<ef::Atom>(*doc_reader(doc).node()).text;
}

// Each case is two lines: the document, then the library's rendering as a quoted string.
void expect_same_layouts(const std::string& file) {
  std::ifstream in(std::string(ORMEL_TEST_DATA) + "/" + file);
  ASSERT_TRUE(in) << file;
  std::string doc, rendered;
  int cases = 0;
  while (std::getline(in, doc) && std::getline(in, rendered)) {
    ++cases;
    SCOPED_TRACE(file + " case " + std::to_string(cases) + ": " + doc);
    EXPECT_EQ(ef::pretty::to_string(*doc_reader(doc).node()), unquote(rendered));
  }
  EXPECT_GT(cases, 0) << file;
}

// Hand-made documents: the printers' layouts, lines of exactly 77 and 78 columns, nesting
// past the maximum indentation, texts of several bytes per character.
TEST(EasyFormat, HandMadeDocumentsLayOutAsTheLibrary) {
  expect_same_layouts("easy_format_cases.txt");
}

TEST(EasyFormat, RandomDocumentsLayOutAsTheLibrary) {
  expect_same_layouts("easy_format_random.txt");
}

}  // namespace

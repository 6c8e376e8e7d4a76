// The documentation tree: paragraphs of running text and inline code, and preformatted
// blocks, as read from the doc text of an annotation.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace ormel::doc_types {

struct Text {
  std::string text;
  bool operator==(const Text&) const = default;
};

struct Code {
  std::string text;
  bool operator==(const Code&) const = default;
};

// `inline` is a keyword, hence the underscore.
using inline_ = std::variant<Text, Code>;

struct Paragraph {
  std::vector<inline_> inlines;
  bool operator==(const Paragraph&) const = default;
};

struct Pre {
  std::string text;  // taken literally
  bool operator==(const Pre&) const = default;
};

using block = std::variant<Paragraph, Pre>;

using doc = std::vector<block>;

}  // namespace ormel::doc_types

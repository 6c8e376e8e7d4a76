/*
 * Turns doc text into a tree, and the tree back into markup or into HTML. Reading goes through the
 * lexer, whose failures are thrown again with the schema location and the quoted text. The two
 * printers treat blanks differently: markup is normalised inline by inline and joined with single
 * blanks, while HTML writes the inlines back to back with the blanks they hold. The markup escapes
 * are those that the lexer undoes in the same kind of element, so the two must change together.
 */
#include "ormel/doc.h"

#include <fmt/format.h>

#include <string_view>

#include "ormel/doc_lexer.h"
#include "ormel/failure.h"
#include "ormel/quote.h"

namespace ormel::doc {

using doc_types::block;
using doc_types::Code;
using doc_types::inline_;
using doc_types::Paragraph;
using doc_types::Pre;
using doc_types::Text;

namespace text {

namespace {

// Puts a backslash before every backslash and every `braces`, scanning left to right
// without overlaps: the escapes that the reader undoes.
std::string escape(std::string_view s, std::string_view braces) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    // With `{{` as the braces, `{{{` becomes `\{{{`: the first two are escaped as a pair and the
    // third is copied.
    if (s.substr(i).starts_with(braces)) {
      out += '\\';
      out += braces;
      i += braces.size();
    } else {
      if (s[i] == '\\') out += '\\';
      out += s[i++];
    }
  }
  return out;
}

// A form feed is trimmed at the edges, but inside the text it is copied and does not count as a
// space.
bool is_edge_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Trims the edges, then writes each run of spaces as one blank.
std::string normalize_inline(std::string_view s) {
  while (!s.empty() && is_edge_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_edge_space(s.back())) s.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!is_space(s[i])) {
      out += s[i];
    } else if (i == 0 || !is_space(s[i - 1])) {
      out += ' ';
    }
  }
  return out;
}

// The blanks keep "{{{" and "}}}" from forming with the code's own braces.
std::string print_code(const std::string& code) {
  const std::string e = escape(normalize_inline(code), "}}");
  if (e.empty()) return "";
  // Code `{x` prints as `{{ {x}}`, since `{{{x}}` would open a preformatted block; code `x}`
  // prints as `{{x} }}`, since the reader would close at the first `}}` and leave a brace behind
  // as text.
  return std::string("{{") + (e.front() == '{' ? " " : "") + e + (e.back() == '}' ? " " : "") +
         "}}";
}

std::string print_inline(const inline_& i) {
  if (const auto* t = std::get_if<Text>(&i)) return escape(normalize_inline(t->text), "{{");
  return print_code(std::get<Code>(i).text);
}

std::string print_pre(const std::string& pre) {
  const std::string e = escape(pre, "}}}");
  if (e.empty()) return "";
  // The reader drops one line end after the opening braces and one before the closing ones, so
  // those added here do not come back as text.
  return std::string("{{{") + (e.front() == '\n' ? "" : "\n") + e + (e.back() == '\n' ? "" : "\n") +
         "}}}";
}

}  // namespace

doc_types::doc parse(const ast::loc& l, const std::string& text) {
  try {
    return doc_lexer::parse_string(text);
  } catch (const Failure& e) {
    throw Failure(ast::located(l, fmt::format("Invalid format for doc.text {}:\nFailure({})",
                                              quote(text), quote(e.what()))));
  }
}

std::string print_block(const block& b) {
  if (const auto* pre = std::get_if<Pre>(&b)) return print_pre(pre->text);
  std::vector<std::string> parts;
  for (const auto& i : std::get<Paragraph>(b).inlines) {
    auto s = print_inline(i);
    // An inline that prints as nothing is left out, or the join would put two blanks in a row.
    if (!s.empty()) parts.push_back(std::move(s));
  }
  return fmt::format("{}", fmt::join(parts, " "));
}

std::string print_blocks(const doc_types::doc& d) {
  std::vector<std::string> parts;
  for (const auto& b : d) parts.push_back(print_block(b));
  // The empty line between blocks is what makes the reader start a new paragraph.
  return fmt::format("{}", fmt::join(parts, "\n\n"));
}

}  // namespace text

std::optional<doc_types::doc> get_doc(const ast::loc& l, const ast::annot& a) {
  const auto parse = [&l](const std::string& s) {
    return std::optional<doc_types::doc>(text::parse(l, s));
  };
  // Asked of every definition, field and variant, most of which have no annotation at all: the
  // section list is built once.
  if (a.empty()) return std::nullopt;
  static const std::vector<std::string> sections{"doc"};
  return annot::get_opt_field(parse, sections, "text", a);
}

namespace {

void html_escape(std::string& out, std::string_view s) {
  for (const char c : s) {
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
}

void print_html_inline(std::string& out, const inline_& i) {
  if (const auto* t = std::get_if<Text>(&i)) return html_escape(out, t->text);
  out += "<code>";
  html_escape(out, std::get<Code>(i).text);
  out += "</code>";
}

void print_html_block(std::string& out, const block& b) {
  if (const auto* pre = std::get_if<Pre>(&b)) {
    // HTML parsers drop a newline right after the opening tag, so this one adds no empty line to
    // the text.
    out += "<pre>\n";
    html_escape(out, pre->text);
    out += "</pre>\n";
    return;
  }
  out += "<p>\n";
  for (const auto& i : std::get<Paragraph>(b).inlines) print_html_inline(out, i);
  out += "\n</p>\n";
}

}  // namespace

std::string html_of_doc(const doc_types::doc& d) {
  std::string out;
  out.reserve(300);
  out += "\n<div class=\"ormel-doc\">\n";
  for (const auto& b : d) print_html_block(out, b);
  out += "\n</div>\n";
  return out;
}

}  // namespace ormel::doc

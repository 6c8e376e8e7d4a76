/*
 * Reads the markup in one pass from left to right, in three modes that share the position `i_`.
 * The paragraph mode gathers words in `text_`, moves them into `paragraph_` before inline code or
 * at the paragraph's end, and calls one of the two verbatim modes at opening braces. Those return
 * their content once past the closing braces, or throw at the end of input. Each step consumes
 * input or ends the reading, so the loops finish.
 */
#include "ormel/doc_lexer.h"

#include <algorithm>
#include <string>

#include "ormel/failure.h"

namespace ormel::doc_lexer {

namespace {

using namespace doc_types;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_white(char c) { return is_blank(c) || c == '\n'; }
bool is_plain(char c) { return !is_white(c) && c != '\\' && c != '{' && c != '}'; }
// Inside code and preformatted blocks a left brace is ordinary.
bool is_verbatim(char c) { return !is_white(c) && c != '\\' && c != '}'; }

// Each mode takes the longest input that one of its rows matches, the earlier row on a tie.
class reader {
 public:
  explicit reader(std::string_view s) : s_(s) {}

  doc run() {
    while (paragraph_step()) {
    }
    return std::move(blocks_);
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  doc blocks_;
  std::vector<inline_> paragraph_;
  std::string text_;

  bool at(std::string_view prefix, std::size_t from) const {
    return s_.substr(std::min(from, s_.size())).starts_with(prefix);
  }
  bool at(std::string_view prefix) const { return at(prefix, i_); }

  std::size_t skip_white(std::size_t from) const {
    while (from < s_.size() && is_white(s_[from])) ++from;
    return from;
  }

  // Length of an optional line end (LF or CR LF) at `from`.
  std::size_t line_end(std::size_t from) const {
    if (at("\n", from)) return 1;
    if (at("\r\n", from)) return 2;
    return 0;
  }

  // A run of the bytes that `keep` accepts; a byte that it refuses is taken alone.
  template <typename Keep>
  std::string_view take_run(Keep keep) {
    std::size_t end = i_;
    while (end < s_.size() && keep(s_[end])) ++end;
    // Callers make sure that input is left. Taking a refused byte, such as a lone `{` or
    // backslash, keeps their loops moving.
    if (end == i_) ++end;
    const auto run = s_.substr(i_, end - i_);
    i_ = end;
    return run;
  }

  void flush_text() {
    if (!text_.empty()) paragraph_.push_back(Text{std::move(text_)});
    // A moved-from string has no specified content, so it is emptied before reuse.
    text_.clear();
  }

  void close_paragraph() {
    flush_text();
    if (!paragraph_.empty()) blocks_.push_back(Paragraph{std::move(paragraph_)});
    paragraph_.clear();
  }

  // Returns false once the document is complete.
  bool paragraph_step() {
    if (at("\\\\") || at("\\{{")) {
      // Only the backslash is dropped: `\{{` gives `{{`, and a doubled backslash gives one.
      const std::size_t n = at("\\{{{") ? 4 : at("\\{{") ? 3 : 2;
      text_.append(s_.substr(i_ + 1, n - 1));
      i_ += n;
      return true;
    }
    const std::size_t white_end = skip_white(i_);
    if (white_end == s_.size()) {
      close_paragraph();
      return false;
    }
    // This comes before the test for `{{`, which `{{{` also begins with, and before the white
    // space case, so that white space ahead of the block vanishes.
    if (at("{{{", white_end)) {
      close_paragraph();
      i_ = white_end + 3;
      i_ += line_end(i_);
      blocks_.push_back(Pre{verbatim()});
      return true;
    }
    if (white_end > i_) {
      const auto run = s_.substr(i_, white_end - i_);
      // One line end between words reads as a blank; two, even with blanks between them, end the
      // paragraph.
      if (std::count(run.begin(), run.end(), '\n') >= 2) {
        close_paragraph();
      } else {
        text_ += ' ';
      }
      i_ = white_end;
      return true;
    }
    if (at("{{")) {
      flush_text();
      i_ += 2;
      paragraph_.push_back(Code{inline_verbatim()});
      return true;
    }
    text_.append(take_run(is_plain));
    return true;
  }

  std::string inline_verbatim() {
    std::string code;
    while (true) {
      if (i_ == s_.size()) throw Failure("Missing `}}'");
      const std::size_t white_end = skip_white(i_);
      // White space before the closing braces is dropped; any other run of it, line ends included,
      // becomes one blank.
      if (at("}}", white_end)) {
        i_ = white_end + 2;
        return code;
      }
      if (white_end > i_) {
        code += ' ';
        i_ = white_end;
      } else if (at("\\\\")) {
        code += '\\';
        i_ += 2;
      } else if (at("\\}}")) {
        code += "}}";
        i_ += 3;
      } else {
        code.append(take_run(is_verbatim));
      }
    }
  }

  std::string verbatim() {
    std::string pre;
    while (true) {
      if (i_ == s_.size()) throw Failure("Missing `}}}'");
      const std::size_t eol = line_end(i_);
      // One line end before the closing braces belongs to them: `a`, two line ends and `}}}` give
      // `a` and one line end.
      if (at("}}}", i_ + eol)) {
        i_ += eol + 3;
        return pre;
      }
      if (at("\\\\")) {
        pre += '\\';
        i_ += 2;
      } else if (at("\\}}}")) {
        pre += "}}}";
        i_ += 4;
      } else if (at("\t")) {
        pre += "        ";
        i_ += 1;
      } else if (at("\r\n")) {
        pre += '\n';
        i_ += 2;
      } else {
        // Runs stop at white space so that each tab and line end reaches the tests above.
        pre.append(take_run(is_verbatim));
      }
    }
  }
};

}  // namespace

doc parse_string(std::string_view text) { return reader(text).run(); }

}  // namespace ormel::doc_lexer

// The parser's working state, shared by the construct-sized sources of the parser:
// the lookahead token with its positions, and one function per construct.
#pragma once

#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel/parser.h"

namespace ormel::parser::detail {

// A type expression with the depth of its tree, which bounds the recursion of every pass.
struct typed {
  ast::type_ptr e;
  int depth = 0;
};

// Where a type expression stands decides what ends it well. Closing it where a message point
// is reached always builds its node; elsewhere (the first element inside parentheses) an
// unexpected token gives "Syntax error" before the pending application is built, so neither
// an arity failure nor a share id comes of it.
struct expr_context {
  const char* missing;  // the message when no type expression starts here
  bool closable;
  std::uint32_t followers;  // tokens that may follow when not closable
};

constexpr std::uint32_t bit(token_kind k) { return std::uint32_t{1} << static_cast<int>(k); }

// An application whose name has been read but whose node is not built yet. Its argument is
// `first`, if it takes one; two or more (written in parentheses) are in `list`, the parser's
// list for the nesting level, with the depth of the deepest: most applications take none or
// one, which then needs no list.
struct pending_app {
  typed first;
  std::vector<ast::type_ptr>* list = nullptr;
  int list_depth = 0;
  ast::position inst_start;
  std::size_t size() const { return list != nullptr ? list->size() : first.e ? 1 : 0; }
};

// The items of a sum, record or tuple, and an application's arguments, are gathered in a list
// kept for each nesting level, then moved into an array of their exact size: the tree holds no
// spare room, and parsing does not grow a new list for every construct. A deque, so that a
// deeper level's list does not move the lists of the levels around it.
template <typename T>
class gathered {
 public:
  std::vector<T>& at(int level) {
    while (lists_.size() <= static_cast<std::size_t>(level)) lists_.emplace_back();
    std::vector<T>& list = lists_[static_cast<std::size_t>(level)];
    list.clear();
    return list;
  }

 private:
  std::deque<std::vector<T>> lists_;
};

class state {
 public:
  state(const token_fn& next_token, lexer::lexbuf& lb);
  // For a part of the input, of `expected_size` bytes from the buffer's reading offset.
  state(const token_fn& next_token, lexer::lexbuf& lb, std::size_t expected_size);

  ast::full_module full_module();
  ast::module_head head();
  // Adds to `body` the definitions that start before offset `end`. True when it stops at a
  // definition that starts at `end` or later (at next_start()), false at the end of the input.
  bool definitions(ast::module_body& body, std::size_t end);
  std::size_t next_start() const { return static_cast<std::size_t>(la_start().pos_cnum); }
  // Shared types written without an id take theirs later, in order, through take_ids(): for a
  // part of the input parsed before the parts ahead of it are.
  void defer_ids() { defer_ids_ = true; }
  // Takes the next ids for the shared types read so far; with `write`, writes them in place.
  void take_ids(bool write);

 private:
  const token_fn& next_token_;
  // Whether next_token_ is the lexer's own: then a name's text is read where it stands in the
  // lexer's buffer, and a string's decoded straight into la_buf_.
  const bool direct_;
  lexer::lexbuf& lb_;
  const std::size_t start_offset_;   // where the module begins in the input
  const std::size_t expected_size_;  // the input's bytes from there, as far as known at the start
  bool ahead_ = false;               // whether the lookahead token has been read
  token_kind la_kind_ = token_kind::EOF_;
  std::string la_buf_;
  std::string_view la_text_;  // the lookahead's text, for the kinds that carry one
  ast::position prev_end_;    // the end of the last token consumed
  int level_ = 0;             // type expressions open around the current one
  gathered<ast::variant> variants_;
  gathered<ast::field> fields_;
  gathered<ast::cell> cells_;
  gathered<ast::type_ptr> arguments_;
  ast::annot_builder annot_parts_;  // of the annotation being read; annotations do not nest
  bool defer_ids_ = false;
  std::vector<ast::ident*> deferred_ids_;  // where the ids not taken yet belong

  token_kind kind() {
    if (!ahead_) read_ahead();
    return la_kind_;
  }
  // The lexer's own tokens are read in place, without a call between.
  void read_ahead() {
    la_kind_ = direct_ ? lexer::token_view(lb_, la_buf_, la_text_) : read_token();
    ahead_ = true;
  }
  token_kind read_token();  // through next_token_
  // Where the lookahead token begins and ends, once read: the lexer's positions, which stay
  // those of the lookahead until it is consumed.
  const ast::position& la_start() const { return lb_.lex_start_p; }
  const ast::position& la_end() const { return lb_.lex_curr_p; }
  // Consumes the lookahead token and returns its kind, or its text.
  token_kind shift() {
    kind();
    ahead_ = false;
    if (direct_) {
      // The lexer's positions keep the file name they had when this state was made: only the
      // numbers move, and the count of the name's users is left alone.
      prev_end_.pos_lnum = la_end().pos_lnum;
      prev_end_.pos_bol = la_end().pos_bol;
      prev_end_.pos_cnum = la_end().pos_cnum;
    } else {
      prev_end_ = la_end();
    }
    return la_kind_;
  }
  // The text is valid until the next token is read.
  std::string_view shift_text() {
    shift();
    return la_text_;
  }
  [[noreturn]] void fail(const std::string& message);  // at the lookahead token

  ast::loc span_from(const ast::position& start) const { return {start, prev_end_}; }

  std::size_t body_capacity(std::size_t size) const;  // the body's room when it is full
  void definition(ast::type_def& d);
  ast::type_param type_param();
  // Most places where an annotation may stand hold none: that is seen inline, without a call.
  ast::annot annot() { return kind() == token_kind::LT ? annot_sections() : ast::annot{}; }
  ast::annot annot_sections();  // from the lookahead '<'
  void asection();              // adds a section to annot_parts_
  void afield();                // adds a field to annot_parts_

  typed type_expr(const expr_context& ctx);
  typed applications(const expr_context& ctx, ast::position start, typed cur,
                     std::optional<pending_app>& app);
  typed primary(const expr_context& ctx, std::optional<pending_app>& app);
  typed sum();
  ast::variant variant(int& depth);
  typed record();
  ast::field field(int& depth);
  typed parenthesised(std::optional<pending_app>& app);
  ast::cell annotated_cell(bool first, int& depth);
  typed tuple(const ast::position& start, std::vector<ast::cell>&& cells, int depth);
  pending_app arguments(const ast::position& open, typed first);
  // Builds the node of `app`, whose trees it moves out.
  typed build_application(pending_app& app, const ast::loc& inst_loc, ast::ident name,
                          ast::annot a);
};

}  // namespace ormel::parser::detail

// The parser's type expressions: sums, records, tuples, type variables and applications.
#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "ormel/annot.h"
#include "ormel/nesting.h"
#include "ormel/parser_state.h"
#include "ormel/type_map.h"

namespace ormel::parser {

std::string too_deep_message() {
  return fmt::format("Type expression nested more than {} levels deep", max_type_depth);
}

}  // namespace ormel::parser

namespace ormel::parser::detail {

namespace {

bool starts_field(token_kind k) {
  return k == token_kind::LIDENT || k == token_kind::QUESTION || k == token_kind::TILDE ||
         k == token_kind::INHERIT;
}

// Inside a record, a sum or an argument list, and after the first "*" of a product, a
// complete type expression closes into a construct at a message point.
constexpr expr_context inherit_ctx{"Syntax error", true, 0};
constexpr expr_context payload_ctx{"Expecting type expression after 'of'", true, 0};
constexpr expr_context field_ctx{"Expecting type expression after ':'", true, 0};
constexpr expr_context argument_ctx{"Syntax error", true, 0};
constexpr expr_context later_cell_ctx{"Expecting ')'", true, 0};
constexpr expr_context later_annotated_cell_ctx{"Syntax error", true, 0};
// "(" and one element is at no message point: "(a" may go on as a tuple or as arguments.
constexpr expr_context first_cell_ctx{
    "Expecting ')'", false,
    bit(token_kind::STAR) | bit(token_kind::CL_PAREN) | bit(token_kind::COMMA)};
constexpr expr_context first_annotated_cell_ctx{"Syntax error", false,
                                                bit(token_kind::STAR) | bit(token_kind::CL_PAREN)};

// The tree with its depth; a tree deeper than every pass allows is refused where it stands.
typed bounded(ast::type_ptr e, int depth) {
  if (depth > max_type_depth) ast::error_at(ast::loc_of_type_expr(*e), too_deep_message());
  return {std::move(e), depth};
}

// The id that set_field has just given a shared type, to be written in place once it is known:
// the annotation's block is new, and the parser's alone until the tree is returned.
ast::ident& share_id(const ast::annot& a) {
  const auto s = std::find_if(a.begin(), a.end(), [](const auto& x) { return x.name == "share"; });
  const auto f = std::find_if(s->fields.begin(), s->fields.end(),
                              [](const auto& x) { return x.name == "id"; });
  return const_cast<ast::ident&>(*f->value);
}

}  // namespace

void state::take_ids(bool write) {
  for (ast::ident* id : deferred_ids_) {
    std::string taken = annot::create_id();
    if (write) *id = ast::ident(taken);
  }
  deferred_ids_.clear();
}

typed state::type_expr(const expr_context& ctx) {
  const nesting guard(level_);
  if (level_ > max_type_depth) fail(too_deep_message());
  kind();
  const ast::position start = la_start();
  std::optional<pending_app> app;
  typed first = primary(ctx, app);
  if (!app && kind() != token_kind::LIDENT) return first;  // no name applied: no call
  return applications(ctx, start, std::move(first), app);
}

// Applies names to `cur`, which begins at `start`, as long as they follow, or first to `app`
// when it is set. Kept out of type_expr, whose frame stays on the stack for every level of
// nesting. Trees are moved from one application to the next, never copied: a copy costs a
// locked count on either side.
typed state::applications(const expr_context& ctx, ast::position start, typed cur,
                          std::optional<pending_app>& app) {
  for (;;) {
    if (!app) {
      if (kind() != token_kind::LIDENT) return cur;
      app.emplace().first = std::move(cur);
      app->inst_start = start;
    }
    if (kind() != token_kind::LIDENT) fail("Syntax error");
    const ast::loc inst_loc{app->inst_start, la_end()};
    ast::ident name(shift_text());
    ast::annot a = annot();
    const token_kind next = kind();
    if (next != token_kind::LIDENT && !ctx.closable && !(ctx.followers & bit(next))) {
      fail("Syntax error");
    }
    start = app->inst_start;
    cur = build_application(*app, inst_loc, std::move(name), std::move(a));
    app.reset();
  }
}

// A type expression up to its first application; sets `app` instead when the first thing
// read is the argument part of an application (nothing, or a parenthesised list).
typed state::primary(const expr_context& ctx, std::optional<pending_app>& app) {
  switch (kind()) {
    case token_kind::OP_BRACK:
      return sum();
    case token_kind::OP_CURL:
      return record();
    case token_kind::OP_PAREN:
      return parenthesised(app);
    case token_kind::TIDENT: {
      const ast::loc l{la_start(), la_end()};
      return {ast::make_type(ast::Tvar{l, std::string(shift_text())}), 1};
    }
    case token_kind::LIDENT:
      app.emplace().inst_start = prev_end_;
      return {};
    default:
      fail(ctx.missing);
  }
}

typed state::build_application(pending_app& app, const ast::loc& inst_loc, ast::ident name,
                               ast::annot a) {
  const ast::loc l = span_from(app.inst_start);
  const int depth = std::max(app.first.depth, app.list_depth) + 1;
  const bool builtin = type_map::is_builtin(name);
  if (builtin && app.size() != 1) ast::error_at(l, name + " expects one argument");
  if (depth > max_type_depth) ast::error_at(l, too_deep_message());
  if (!builtin) {
    ast::shared_array<ast::type_ptr> args;
    if (app.list != nullptr) {
      args = std::move(*app.list);
    } else if (app.first.e) {
      ast::type_ptr* only = &app.first.e;
      args = ast::shared_array<ast::type_ptr>(std::make_move_iterator(only),
                                              std::make_move_iterator(only + 1));
    }
    return {ast::make_type(ast::Name{l, ast::type_inst{inst_loc, std::move(name), std::move(args)},
                                     std::move(a)}),
            depth};
  }
  // A shared type keeps an id written in the schema; otherwise it takes the next one. Most
  // have no annotation at all, which needs no search.
  if (name == "shared" && (a.empty() || !annot::has_field({"share"}, "id", a))) {
    a = annot::set_field(l, "share", "id", defer_ids_ ? std::string() : annot::create_id(), a);
    if (defer_ids_) deferred_ids_.push_back(&share_id(a));
  }
  return {type_map::make_builtin(name, l, std::move(app.first.e), a), depth};
}

typed state::sum() {
  const ast::position start = la_start();
  shift();
  std::vector<ast::variant>& variants = variants_.at(level_);
  int depth = 0;
  if (kind() != token_kind::CL_BRACK) {
    if (kind() == token_kind::BAR) shift();
    for (;;) {
      if (kind() != token_kind::UIDENT && kind() != token_kind::INHERIT) fail("Syntax error");
      variants.push_back(variant(depth));
      if (kind() == token_kind::CL_BRACK) break;
      if (kind() != token_kind::BAR) fail("Expecting ']'");
      shift();
    }
  }
  shift();
  ast::annot a = annot();
  return bounded(ast::make_type(ast::Sum{span_from(start), std::move(variants), std::move(a)}),
                 depth + 1);
}

// Raises `depth` to the depth of the case's type, if any.
ast::variant state::variant(int& depth) {
  const ast::position start = la_start();
  if (kind() == token_kind::INHERIT) {
    shift();
    typed e = type_expr(inherit_ctx);
    depth = std::max(depth, e.depth);
    return ast::Inherit{span_from(start), e.e};
  }
  ast::ident name(shift_text());
  ast::annot a = annot();
  ast::type_ptr payload;
  if (kind() == token_kind::OF) {
    shift();
    typed e = type_expr(payload_ctx);
    depth = std::max(depth, e.depth);
    payload = e.e;
  }
  return ast::Variant{span_from(start), std::move(name), std::move(a), payload};
}

typed state::record() {
  const ast::position start = la_start();
  shift();
  std::vector<ast::field>& fields = fields_.at(level_);
  int depth = 0;
  if (kind() != token_kind::CL_CURL) {
    if (!starts_field(kind())) fail("Syntax error");
    for (;;) {
      fields.push_back(field(depth));
      if (kind() == token_kind::SEMICOLON) {
        shift();
        if (kind() == token_kind::CL_CURL) break;
        if (starts_field(kind())) continue;
      }
      if (kind() != token_kind::CL_CURL) fail("Expecting '}'");
      break;
    }
  }
  shift();
  ast::annot a = annot();
  return bounded(ast::make_type(ast::Record{span_from(start), std::move(fields), std::move(a)}),
                 depth + 1);
}

ast::field state::field(int& depth) {
  const ast::position start = la_start();
  if (kind() == token_kind::INHERIT) {
    shift();
    typed e = type_expr(inherit_ctx);
    depth = std::max(depth, e.depth);
    return ast::Inherit{span_from(start), e.e};
  }
  ast::field_kind fk = ast::field_kind::Required;
  if (kind() != token_kind::LIDENT) {
    fk =
        shift() == token_kind::QUESTION ? ast::field_kind::Optional : ast::field_kind::With_default;
    if (kind() != token_kind::LIDENT) fail("Syntax error");
  }
  ast::ident name(shift_text());
  ast::annot a = annot();
  if (kind() != token_kind::COLON) fail("Expecting ':'");
  shift();
  typed e = type_expr(field_ctx);
  depth = std::max(depth, e.depth);
  return ast::Field{span_from(start), std::move(name), fk, std::move(a), e.e};
}

// "(" opens a tuple, or the argument list of an application (then `app` is set).
typed state::parenthesised(std::optional<pending_app>& app) {
  const ast::position open = la_start();
  shift();
  std::vector<ast::cell>& cells = cells_.at(level_);
  int depth = 0;
  if (kind() == token_kind::CL_PAREN) {
    shift();
    return tuple(open, std::move(cells), depth);
  }
  if (kind() == token_kind::LT || kind() == token_kind::COLON) {
    cells.push_back(annotated_cell(true, depth));
  } else {
    typed first = type_expr(first_cell_ctx);
    if (kind() == token_kind::COMMA) {
      app = arguments(open, std::move(first));
      return {};
    }
    depth = first.depth;
    cells.push_back(ast::cell{ast::loc_of_type_expr(*first.e), first.e, {}});
  }
  if (kind() != token_kind::CL_PAREN) {
    if (kind() != token_kind::STAR) fail("Syntax error");
    // From here on the product is complete after each "*" and after each later cell.
    for (shift(); kind() != token_kind::CL_PAREN; shift()) {
      if (kind() == token_kind::LT || kind() == token_kind::COLON) {
        cells.push_back(annotated_cell(false, depth));
      } else {
        typed e = type_expr(later_cell_ctx);
        depth = std::max(depth, e.depth);
        cells.push_back(ast::cell{ast::loc_of_type_expr(*e.e), e.e, {}});
      }
      if (kind() == token_kind::CL_PAREN) break;
      if (kind() != token_kind::STAR) fail("Expecting ')'");
    }
  }
  shift();
  return tuple(open, std::move(cells), depth);
}

// A cell written with an annotation before ":", which may be empty.
ast::cell state::annotated_cell(bool first, int& depth) {
  const ast::position start = kind() == token_kind::LT ? la_start() : prev_end_;
  ast::annot a = annot();
  if (kind() != token_kind::COLON) fail("Syntax error");
  shift();
  typed e = type_expr(first ? first_annotated_cell_ctx : later_annotated_cell_ctx);
  depth = std::max(depth, e.depth);
  return ast::cell{span_from(start), e.e, std::move(a)};
}

typed state::tuple(const ast::position& start, std::vector<ast::cell>&& cells, int depth) {
  ast::annot a = annot();
  return bounded(ast::make_type(ast::Tuple{span_from(start), std::move(cells), std::move(a)}),
                 depth + 1);
}

// The rest of "(" a "," b ... ")": two or more arguments, the name follows.
pending_app state::arguments(const ast::position& open, typed first) {
  pending_app app{{}, &arguments_.at(level_), first.depth, open};
  app.list->push_back(std::move(first.e));
  while (kind() == token_kind::COMMA) {
    shift();
    typed e = type_expr(argument_ctx);
    app.list_depth = std::max(app.list_depth, e.depth);
    app.list->push_back(std::move(e.e));
  }
  if (kind() != token_kind::CL_PAREN) fail("Expecting ')'");
  shift();
  return app;
}

}  // namespace ormel::parser::detail

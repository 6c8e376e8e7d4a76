// The parser's driver and the constructs around type expressions: the module, definitions
// and annotations.
#include "ormel/parser.h"

#include <algorithm>

#include "ormel/parser_state.h"

namespace ormel::parser {

namespace detail {

state::state(const token_fn& next_token, lexer::lexbuf& lb)
    : state(next_token, lb, [&lb] {
        const std::size_t held = lb.text.size() - (lb.pos - lb.base);
        const std::streamsize more = lb.in != nullptr ? lb.in->rdbuf()->in_avail() : 0;
        return held + static_cast<std::size_t>(std::max<std::streamsize>(more, 0));
      }()) {}

state::state(const token_fn& next_token, lexer::lexbuf& lb, std::size_t expected_size)
    : next_token_(next_token),
      direct_([&next_token] {
        const auto* f = next_token.target<token (*)(lexer::lexbuf&)>();
        return f != nullptr && *f == &lexer::token;
      }()),
      lb_(lb),
      start_offset_(lb.pos),
      expected_size_(expected_size),
      prev_end_(lb.lex_curr_p) {}

// Each growth of the body moves every item into fresh memory, and doubling alone touched about
// three times the final room on a large schema. The body grows instead to as many definitions
// as the input's expected size holds at the rate read so far (an eighth more): a few steps when
// the definitions are alike. It grows at least twice and at most 64 times as large, so that
// definitions unlike the first ones cost neither many steps nor much unused room.
std::size_t state::body_capacity(std::size_t size) const {
  if (size == 0) return 4;
  const std::size_t read = lb_.pos - start_offset_;
  const std::size_t projected = read > 0 ? size * (expected_size_ / read) + size / 8 : 0;
  return std::clamp(projected, 2 * size, 64 * size);
}

token_kind state::read_token() {
  token t = next_token_(lb_);
  la_buf_ = std::move(t.text);
  la_text_ = la_buf_;
  return t.kind;
}

void state::fail(const std::string& message) {
  kind();
  ast::error_at({la_start(), la_end()}, message);
}

ast::full_module state::full_module() {
  ast::full_module m{head(), {}};
  definitions(m.body, std::string::npos);
  return m;
}

ast::module_head state::head() {
  const ast::position start = kind() == token_kind::LT ? la_start() : prev_end_;
  ast::annot a = annot();
  return {span_from(start), std::move(a)};
}

bool state::definitions(ast::module_body& body, std::size_t end) {
  for (;;) {
    switch (kind()) {
      case token_kind::EOF_:
        shift();
        return false;
      case token_kind::TYPE:
        if (next_start() >= end) return true;
        if (body.size() == body.capacity()) body.reserve(body_capacity(body.size()));
        definition(body.emplace_back().def);
        break;
      default:
        fail("Syntax error");
    }
  }
}

// Built where it stays, the body's last item, instead of moved there: a failure leaves it half
// read, but then the whole body is dropped.
void state::definition(ast::type_def& d) {
  const ast::position start = la_start();
  shift();
  d.param = type_param();
  if (kind() != token_kind::LIDENT) fail(d.param.empty() ? "Expecting type name" : "Syntax error");
  d.name = shift_text();
  d.annot = annot();
  if (kind() != token_kind::EQ) fail("Expecting '='");
  shift();
  static constexpr expr_context rhs{"Expecting type expression", true, 0};
  d.expr = type_expr(rhs).e;
  d.loc = span_from(start);
}

ast::type_param state::type_param() {
  switch (kind()) {
    case token_kind::LIDENT:
      return {};
    case token_kind::TIDENT:
      return {shift_text()};
    case token_kind::OP_PAREN:
      break;
    default:
      fail("Expecting type name");
  }
  shift();
  ast::type_param vars;
  for (;;) {
    if (kind() != token_kind::TIDENT) fail("Syntax error");
    vars.push_back(shift_text());
    if (kind() == token_kind::CL_PAREN) break;
    if (kind() != token_kind::COMMA) fail("Expecting ')'");
    shift();
  }
  shift();
  return vars;
}

ast::annot state::annot_sections() {
  while (kind() == token_kind::LT) asection();
  return annot_parts_.build();
}

void state::asection() {
  const ast::position start = la_start();
  shift();
  if (kind() != token_kind::LIDENT) fail("Expecting lowercase identifier");
  ast::ident name(shift_text());
  while (kind() == token_kind::LIDENT) afield();
  if (kind() != token_kind::GT) fail("Expecting '>'");
  shift();
  annot_parts_.add_section(std::move(name), span_from(start));
}

void state::afield() {
  const ast::position start = la_start();
  ast::annot_field f{shift_text(), {}, std::nullopt};
  if (kind() == token_kind::DOT) {
    std::string name = f.name.str();
    while (kind() == token_kind::DOT) {
      shift();
      if (kind() != token_kind::LIDENT) fail("Syntax error");
      name += '.';
      shift();
      name += la_text_;
    }
    f.name = name;
  }
  if (kind() == token_kind::EQ) {
    shift();
    if (kind() != token_kind::STRING) fail("Syntax error");
    f.value.emplace(shift_text());
  }
  f.loc = span_from(start);
  annot_parts_.add_field(std::move(f));
}

}  // namespace detail

ast::full_module full_module(const token_fn& next_token, lexer::lexbuf& lb) {
  return detail::state(next_token, lb).full_module();
}

}  // namespace ormel::parser

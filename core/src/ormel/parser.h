// The schema parser: tokens in, schema tree out, with share ids for shared types and a
// located message for the first syntax error.
#pragma once

#include <functional>
#include <string>

#include "ormel/ast.h"
#include "ormel/lexer.h"
#include "ormel/token.h"

namespace ormel::parser {

using token_fn = std::function<token(lexer::lexbuf&)>;

// Type expressions may nest this deep (counting every node from a definition's right-hand side
// down); deeper input fails with a located Ormel_error instead of exhausting the stack here or
// in any later pass over the tree.
inline constexpr int max_type_depth = 1000;
// "Type expression nested more than 1000 levels deep": the one message for it, at the
// location of the type expression, in the parser and in the passes that rebuild trees.
std::string too_deep_message();

// Parses the whole text; the buffer's current position is the initial position.
ast::full_module full_module(const token_fn& next_token, lexer::lexbuf& lb);

}  // namespace ormel::parser

// The reader of the documentation markup: blank-line separated paragraphs, inline code
// between "{{" and "}}", preformatted blocks between "{{{" and "}}}".
#pragma once

#include <string_view>

#include "ormel/doc_types.h"

namespace ormel::doc_lexer {

// Fails with ormel::Failure "Missing `}}'" or "Missing `}}}'" on an unclosed element.
doc_types::doc parse_string(std::string_view text);

}  // namespace ormel::doc_lexer

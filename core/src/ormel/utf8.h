// UTF-8 validity of names, for the outputs whose string literals are Unicode text
// (BuckleScript, TypeScript) and would otherwise change or lose their bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace ormel::utf8 {

// The length of the UTF-8 sequence of the character at the start of `text`: 1 for ASCII, 2 to
// 4 otherwise, 0 when there is none (empty text, a stray byte, a cut, overlong or surrogate
// sequence, or one past U+10FFFF).
std::size_t sequence(std::string_view text);

// Whether the whole text is UTF-8.
bool is_valid(std::string_view text);

}  // namespace ormel::utf8

// Templates that must not compile, one per fault, chosen by a macro (CMakeLists.txt): the
// compiler's message names the fault.
#include "ormelgen_emit/common/code_template.h"

using ormelgen_emit::operator""_code;

#if defined(UNCLOSED_HOLE)
constexpr auto t = "let $name = 1"_code;
#elif defined(LONG_HOLE_NAME)
constexpr auto t = "let $seventeen_letters$ = 1"_code;
#elif defined(TOO_MANY_PIECES)
constexpr auto t = "$a$ $a$ $a$ $a$ $a$ $a$ $a$ $a$ $a$ $a$ $a$ $a$ $a$ $a$ $a$ $a$ $a$"_code;
#endif

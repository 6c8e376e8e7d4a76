// The %S conversion of messages: a text in double quotes with OCaml-style escapes,
// which the schema lexer reads back as the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace ormel {

std::string quote(std::string_view text);

}  // namespace ormel

// The integer syntax of OCaml's native 63-bit integers, shared by annotation values and
// command-line options: sign, base prefix, underscores after the first digit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ormel {

// None when the text is not an integer or too large a value; unsigned forms ("0x", "0o",
// "0b", "0u") past the signed range wrap into the negative numbers.
std::optional<std::int64_t> int_of_string_opt(const std::string& s);

}  // namespace ormel

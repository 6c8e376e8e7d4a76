/*
 * Reads an integer text in two stages. The sign and base prefix are split off first, then the
 * digits are gathered as an unsigned 64-bit magnitude. The bounds of a 63-bit integer are applied
 * to that magnitude before the sign, since they depend on the prefix.
 */
#include "ormel/int_of_string.h"

#include <cstdint>

namespace ormel {

namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct int_syntax {
  bool negative = false;
  int base = 10;
  bool is_signed = true;  // decimal without "0u": bounded as a signed integer
  std::size_t start = 0;
};

int_syntax sign_and_base(const std::string& s) {
  int_syntax syntax;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) syntax.negative = s[i++] == '-';
  if (i + 1 < s.size() && s[i] == '0') {
    switch (s[i + 1]) {
      case 'x':
      case 'X':
        syntax.base = 16;
        break;
      case 'o':
      case 'O':
        syntax.base = 8;
        break;
      case 'b':
      case 'B':
        syntax.base = 2;
        break;
      case 'u':
      case 'U':
        break;
      // A plain leading zero is no prefix: "017" stays decimal and gives 17.
      default:
        syntax.start = i;
        return syntax;
    }
    syntax.is_signed = false;
    i += 2;
  }
  syntax.start = i;
  return syntax;
}

}  // namespace

std::optional<std::int64_t> int_of_string_opt(const std::string& s) {
  constexpr int bits = 63;
  const int_syntax syntax = sign_and_base(s);
  const auto base = static_cast<std::uint64_t>(syntax.base);
  std::size_t i = syntax.start;
  // Empty text, a lone sign and a bare "0x" end here.
  if (i >= s.size()) return std::nullopt;
  int d = digit_value(s[i]);
  if (d < 0 || d >= syntax.base) return std::nullopt;
  std::uint64_t value = static_cast<std::uint64_t>(d);
  for (++i; i < s.size(); ++i) {
    if (s[i] == '_') continue;
    d = digit_value(s[i]);
    if (d < 0 || d >= syntax.base) return std::nullopt;
    if (value > UINT64_MAX / base) return std::nullopt;
    value = value * base + static_cast<std::uint64_t>(d);
    // The product fits after the check above, so only the addition can wrap, which leaves a sum
    // below d.
    if (value < static_cast<std::uint64_t>(d)) return std::nullopt;
  }
  // Decimals run from -2^62 to 2^62 - 1; prefixed forms may reach 2^63 - 1, so
  // "0x7fffffffffffffff" gives -1.
  const std::uint64_t half = std::uint64_t{1} << (bits - 1);
  if (syntax.is_signed ? (syntax.negative ? value > half : value >= half)
                       : value >= (std::uint64_t{1} << bits)) {
    return std::nullopt;
  }
  // Negating the unsigned value avoids signed overflow.
  if (syntax.negative) value = ~value + 1;
  // Keep 63 bits, sign-extended: hexadecimal values past the signed range wrap as they do there.
  return static_cast<std::int64_t>(value << 1) >> 1;
}

}  // namespace ormel

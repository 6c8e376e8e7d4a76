// Text made of names between fixed words, appended to a string: what the emitters' interface
// texts and definition heads are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ormelgen_emit {

// Appends the pieces in turn, sized once: the definitions' texts are mostly names between
// fixed words, which a format would copy a piece at a time through its own buffer.
template <class... Pieces>
void append_all(std::string& out, const Pieces&... pieces) {
  const std::string_view views[] = {std::string_view(pieces)...};
  std::size_t bytes = out.size();
  for (const auto v : views) bytes += v.size();
  out.reserve(bytes);
  for (const auto v : views) out += v;
}

}  // namespace ormelgen_emit

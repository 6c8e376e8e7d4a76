/*
 * Appends text to generated code at a chosen depth, either a string split at its newlines or
 * another piece whose recorded line starts tell where extra blanks go.
 */
#include "ormelgen_emit/code_text.h"

#include <cstring>

namespace ormelgen_emit {

void code_text::lines(int depth, std::string_view whole) {
  while (!whole.empty()) {
    const auto newline = whole.find('\n');
    const auto end = newline == std::string_view::npos ? whole.size() : newline + 1;
    std::memcpy(start(depth, end), whole.data(), end);
    whole.remove_prefix(end);
  }
}

void code_text::append(const code_text& piece, int extra) {
  const auto blanks = static_cast<std::size_t>(extra);
  const auto base = text.size();
  // Sized once: the piece and the blanks of each of its lines.
  text.resize(base + piece.text.size() + blanks * piece.starts.size());
  char* out = text.data() + base;
  const char* from = piece.text.data();
  // Each pass copies what precedes a line start, then adds the blanks. The new start is recorded
  // ahead of them, so the result can itself be appended deeper.
  for (const auto at : piece.starts) {
    const char* to = piece.text.data() + at;
    std::memcpy(out, from, static_cast<std::size_t>(to - from));
    out += to - from;
    starts.push_back(static_cast<std::size_t>(out - text.data()));
    std::memset(out, ' ', blanks);
    out += blanks;
    from = to;
  }
  std::memcpy(out, from, static_cast<std::size_t>(piece.text.data() + piece.text.size() - from));
}

}  // namespace ormelgen_emit

#include "ormelgen_emit/common/code_text.h"

#include <algorithm>
#include <cstring>

namespace ormelgen_emit {

void code_text::grow(std::size_t size) {
  if (size + blank_block > text.capacity())
    text.reserve(std::max(size + blank_block, 2 * text.capacity()));
  if (starts.size() == starts.capacity())
    starts.reserve(std::max<std::size_t>(64, 2 * starts.size()));
}

void code_text::fill_more_blanks(char* at, std::size_t count) {
  for (std::size_t done = blank_block; done < count; done += blank_block)
    std::memcpy(at + done, blank_text, blank_block);
}

void code_text::lines(int depth, std::string_view whole) {
  while (!whole.empty()) {
    const auto newline = whole.find('\n');
    const auto end = newline == std::string_view::npos ? whole.size() : newline + 1;
    std::memcpy(start(depth, end), whole.data(), end);
    whole.remove_prefix(end);
  }
}

void code_text::copy_lines(const char* base, std::size_t from, std::span<const std::size_t> at,
                           std::size_t end, std::size_t blanks, std::size_t to) {
  char* out = text.data() + to;
  for (const auto next : at) {
    std::memcpy(out, base + from, next - from);
    out += next - from;
    starts.push_back(static_cast<std::size_t>(out - text.data()));
    fill_blanks(out, blanks);
    out += blanks;
    from = next;
  }
  std::memcpy(out, base + from, end - from);
}

void code_text::append(const code_text& piece, int extra) {
  const auto blanks = static_cast<std::size_t>(extra);
  const auto base = text.size();
  // Sized once: the piece and the blanks of each of its lines.
  const auto size = base + piece.text.size() + blanks * piece.starts.size();
  grow(size);
  text.resize(size);
  starts.reserve(starts.size() + piece.starts.size());
  copy_lines(piece.text.data(), 0, piece.starts, piece.text.size(), blanks, base);
}

void code_text::repeat(std::size_t first, std::size_t last, int extra) {
  if (first == last) return;
  const auto blanks = static_cast<std::size_t>(extra);
  const auto size = text.size();
  const auto from = starts[first];
  const auto end = last == starts.size() ? size : starts[last];
  const auto count = last - first;
  grow(size + (end - from) + blanks * count);
  text.resize(size + (end - from) + blanks * count);
  // Reserved first: the starts copied from are read while new ones are added.
  starts.reserve(starts.size() + count);
  copy_lines(text.data(), from, {starts.data() + first, count}, end, blanks, size);
}

}  // namespace ormelgen_emit

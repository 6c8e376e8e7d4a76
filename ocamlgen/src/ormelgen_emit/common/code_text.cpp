#include "ormelgen_emit/common/code_text.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ormelgen_emit {

void code_text::grow(std::size_t size, std::size_t lines) {
  if (size + blank_block > text.capacity())
    text.reserve(std::max(size + blank_block, 2 * text.capacity()));
  if (starts.size() + lines > starts.capacity())
    starts.reserve(std::max({std::size_t{64}, starts.size() + lines, 2 * starts.size()}));
}

void code_text::fill_more_blanks(char* at, std::size_t count) {
  for (std::size_t done = blank_block; done < count; done += blank_block)
    std::memcpy(at + done, blank_text, blank_block);
}

// Every line of every template passes here: its helpers are inlined into it.
[[gnu::flatten]] void code_text::emit(const code_template& tmpl,
                                      std::initializer_list<hole> holes) {
  const auto find = [&](const code_template::piece& p) -> const hole& {
    for (const auto& h : holes)
      if (h.name_ == p.name) return h;
    throw std::logic_error("code template: no value for the hole " + std::string(p.text));
  };
  for (const auto& l : tmpl.lines) {
    const auto pieces = tmpl.pieces.subspan(l.first, l.count);
    if (pieces.empty()) {
      line(0, {});
      continue;
    }
    if (pieces.size() == 1 && !pieces.front().hole) {
      line(indent + l.column, pieces.front().text);
      continue;
    }
    if (l.hole_alone) {
      const auto& h = find(pieces.front());
      if (h.written_) {
        append(*h.written_, indent + l.column);
        continue;
      }
      if (h.call_) {
        const auto outer = indent;
        indent += l.column;
        h.call_(h.code_);
        indent = outer;
        continue;
      }
    }
    // The line's texts: its fixed pieces and its holes' texts, in turn (left uninitialized:
    // a line has few of them).
    struct text_piece {
      const char* data;
      std::size_t size;
    };
    text_piece texts[code_template::max_pieces];
    std::size_t bytes = 1;
    bool filled = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      std::string_view t = pieces[i].text;
      if (pieces[i].hole) {
        const auto& h = find(pieces[i]);
        if (h.call_ || h.written_)
          throw std::logic_error("code template: the hole of code " + h.name_.text() +
                                 " shares its line");
        t = h.text_;
        filled = filled || !t.empty();
      }
      texts[i] = {t.data(), t.size()};
      bytes += t.size();
    }
    if (!l.fixed_text && !filled) continue;
    char* at = start(indent + l.column, bytes);
    for (const auto& t : std::span(texts, pieces.size())) at = put(at, {t.data, t.size});
    *at = '\n';
  }
}

void code_text::copy_lines(const char* base, std::size_t from, std::span<const std::size_t> at,
                           std::size_t end, std::size_t blanks, std::size_t to) {
  // The new starts are written in place, sized once: a start per line copied.
  const auto first = starts.size();
  starts.resize(first + at.size());
  std::size_t* start = starts.data() + first;
  char* const data = text.data();
  char* out = data + to;
  for (const auto next : at) {
    out = copy_line(out, base + from, next - from);
    *start++ = static_cast<std::size_t>(out - data);
    fill_blanks(out, blanks);
    out += blanks;
    from = next;
  }
  put(out, {base + from, end - from});
}

void code_text::append(const code_text& piece, int extra) {
  if (margin + extra < piece.margin)
    throw std::logic_error("code text: a piece written deeper than where it goes");
  const auto blanks = static_cast<std::size_t>(margin + extra - piece.margin);
  const auto base = text.size();
  if (blanks == 0) {
    // Copied whole, in one copy (the buffer's own append moves a byte at a time): only the
    // line starts move.
    grow(base + piece.text.size(), piece.starts.size());
    text.resize(base + piece.text.size());
    put(text.data() + base, piece.view());
    const auto first = starts.size();
    starts.resize(first + piece.starts.size());
    std::ranges::transform(piece.starts, starts.begin() + static_cast<std::ptrdiff_t>(first),
                           [base](std::size_t at) { return base + at; });
    return;
  }
  // Sized once: the piece and the blanks of each of its lines.
  const auto size = base + piece.text.size() + blanks * piece.starts.size();
  grow(size, piece.starts.size());
  text.resize(size);
  copy_lines(piece.text.data(), 0, piece.starts, piece.text.size(), blanks, base);
}

void code_text::repeat(std::size_t first, std::size_t last, int extra) {
  if (first == last) return;
  const auto blanks = static_cast<std::size_t>(extra);
  const auto size = text.size();
  const auto from = starts[first];
  const auto end = last == starts.size() ? size : starts[last];
  const auto count = last - first;
  // Room made first: the starts copied from are read while new ones are added.
  grow(size + (end - from) + blanks * count, count);
  text.resize(size + (end - from) + blanks * count);
  copy_lines(text.data(), from, {starts.data() + first, count}, end, blanks, size);
}

}  // namespace ormelgen_emit

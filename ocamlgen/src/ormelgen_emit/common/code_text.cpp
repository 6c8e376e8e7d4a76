#include "ormelgen_emit/common/code_text.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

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

void code_text::line_of_pieces(int depth, std::span<const std::string_view> pieces) {
  std::size_t bytes = 1;
  for (const auto v : pieces) bytes += v.size();
  char* at = start(depth, bytes);
  for (const auto v : pieces) {
    std::memcpy(at, v.data(), v.size());
    at += v.size();
  }
  *at = '\n';
}

namespace {

std::size_t blanks_before(std::string_view line) {
  const auto text = line.find_first_not_of(' ');
  return text == std::string_view::npos ? line.size() : text;
}

[[noreturn]] void bad_template(std::string_view what, std::string_view line) {
  throw std::logic_error(std::string("code template: ") + std::string(what) + ": " +
                         std::string(line));
}

}  // namespace

template <class Each>
void code_text::for_each_template_line(std::string_view tmpl, const Each& each) {
  if (tmpl.starts_with('\n')) tmpl.remove_prefix(1);
  if (const auto last = tmpl.rfind('\n');
      last != std::string_view::npos &&
      blanks_before(tmpl.substr(last + 1)) == tmpl.size() - last - 1)
    tmpl.remove_suffix(tmpl.size() - last - 1);
  // The indentation that every line that is not blank shares.
  std::size_t shared = std::string_view::npos;
  for (std::string_view rest = tmpl; !rest.empty();) {
    const auto end = std::min(rest.find('\n'), rest.size());
    const auto line = rest.substr(0, end);
    if (const auto blanks = blanks_before(line); blanks < line.size())
      shared = std::min(shared, blanks);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  while (!tmpl.empty()) {
    const auto end = std::min(tmpl.find('\n'), tmpl.size());
    const auto line = tmpl.substr(0, end);
    tmpl.remove_prefix(std::min(end + 1, tmpl.size()));
    const auto blanks = blanks_before(line);
    if (blanks == line.size()) {
      each(std::string_view(), 0);
      continue;
    }
    each(line.substr(blanks), static_cast<int>(blanks - shared));
  }
}

void code_text::emit(std::string_view tmpl, std::initializer_list<hole> holes) {
  for_each_template_line(tmpl, [&](std::string_view line, int column) {
    if (line.empty()) return line_of_pieces(0, {});
    emit_line(line, indent + column, holes);
  });
}

code_text::parsed_template::parsed_template(std::string_view tmpl) {
  for_each_template_line(tmpl, [&](std::string_view line, int column) {
    lines_.push_back({line, column, line.find('$') != std::string_view::npos});
  });
}

void code_text::emit(const parsed_template& tmpl, std::initializer_list<hole> holes) {
  for (const auto& [line, column, with_holes] : tmpl.lines_) {
    if (line.empty()) {
      line_of_pieces(0, {});
    } else if (with_holes) {
      emit_line(line, indent + column, holes);
    } else {
      const std::string_view whole[] = {line};
      line_of_pieces(indent + column, whole);
    }
  }
}

void code_text::emit_line(std::string_view line, int column, std::initializer_list<hole> holes) {
  const auto find = [&](std::string_view name) -> const hole& {
    for (const auto& h : holes)
      if (h.name_ == name) return h;
    bad_template("no value for the hole " + std::string(name), line);
  };
  // A hole of code alone on its line.
  if (line.size() > 2 && line.front() == '$' && line.find('$', 1) == line.size() - 1) {
    const auto& h = find(line.substr(1, line.size() - 2));
    if (h.written_) return append(*h.written_, column);
    if (h.call_) {
      const auto outer = indent;
      indent = column;
      h.call_(h.code_);
      indent = outer;
      return;
    }
  }
  // The pieces of text between the holes and the holes' texts, in turn.
  std::string_view inline_pieces[16];
  std::vector<std::string_view> more_pieces;
  std::size_t count = 0;
  const auto add = [&](std::string_view piece) {
    if (piece.empty()) return;
    if (count < std::size(inline_pieces)) {
      inline_pieces[count++] = piece;
      return;
    }
    if (more_pieces.empty()) more_pieces.assign(inline_pieces, inline_pieces + count);
    more_pieces.push_back(piece);
    ++count;
  };
  bool fixed_text = false, filled = false;
  for (std::string_view rest = line; !rest.empty();) {
    const auto open = rest.find('$');
    const auto fixed = rest.substr(0, open);
    fixed_text = fixed_text || blanks_before(fixed) < fixed.size();
    add(fixed);
    if (open == std::string_view::npos) break;
    const auto close = rest.find('$', open + 1);
    if (close == std::string_view::npos) bad_template("unclosed hole", line);
    if (close == open + 1) {
      add("$");
      fixed_text = true;
    } else {
      const auto& h = find(rest.substr(open + 1, close - open - 1));
      if (h.call_ || h.written_) bad_template("a hole of code shares its line", line);
      add(h.text_);
      filled = filled || !h.text_.empty();
    }
    rest.remove_prefix(close + 1);
  }
  if (!fixed_text && !filled) return;
  if (!more_pieces.empty()) return line_of_pieces(column, more_pieces);
  line_of_pieces(column, {inline_pieces, count});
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

#include "easy_format/format.h"

#include <algorithm>
#include <utility>

namespace easy_format::format {

namespace {

// The size given to a token printed before its size is known; far beyond any margin.
constexpr std::int64_t infinity = 1000000010;

template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;  // clang 14 does not deduce aggregates by itself

}  // namespace

formatter::formatter() {
  // A fresh formatter holds the system box, opened before any material, whose size is never
  // set: it is printed as soon as the pending material exceeds the line.
  queue_.push_back({-1, Begin{0, box_type::HOV}, 0});
  initialize_scan_stack();
  scan_stack_.push_back({1, 0, false});
}

void formatter::open_box(box_type type, std::int64_t indent) {
  ++depth_;
  scan_push(false, {-right_total_, Begin{indent, type}, 0});
}

void formatter::close_box() {
  if (depth_ <= 1) return;
  enqueue({0, End{}, 0});
  set_size(true);
  set_size(false);
  --depth_;
}

void formatter::print_string(std::string_view text) {
  const auto length = static_cast<std::int64_t>(text.size());
  enqueue({length, Text{text}, length});
  advance_left();
}

void formatter::print_break(std::int64_t n, std::int64_t offset) {
  scan_push(true, {-right_total_, Break{n, offset}, n});
}

std::string formatter::flush() {
  while (depth_ > 1) close_box();
  right_total_ = infinity;
  advance_left();
  return std::exchange(out_, {});
}

void formatter::enqueue(queue_elem e) {
  right_total_ += e.length;
  queue_.push_back(e);
}

// Prints the head token once its size is known, or once the pending material no longer fits
// on the line anyway (then its size counts as infinite: exactly filling the line is too much).
void formatter::advance_left() {
  while (!queue_.empty()) {
    const auto head = queue_.front();
    const bool known = head.size >= 0;
    if (!known && right_total_ - left_total_ < space_left_) return;
    queue_.pop_front();
    ++printed_;
    format_token(known ? head.size : infinity, head.tok);
    left_total_ += head.length;
  }
}

void formatter::format_token(std::int64_t size, const token& tok) {
  std::visit(overloaded{
                 [&](const Text& t) {
                   space_left_ -= size;
                   out_ += t.text;
                 },
                 [&](const Begin& b) { format_begin(size, b); },
                 [&](const End&) {
                   if (!format_stack_.empty()) format_stack_.pop_back();
                 },
                 [&](const Break& b) { format_break(size, b); },
             },
             tok);
}

void formatter::format_begin(std::int64_t size, const Begin& b) {
  // A box may not start beyond the maximum indentation: the line is broken first.
  if (margin_ - space_left_ > max_indent_) force_break_line();
  const auto width = space_left_ - b.indent;
  auto type = b.type;
  if (type != box_type::V && size <= space_left_) type = box_type::Fits;
  format_stack_.push_back({type, width});
}

void formatter::format_break(std::int64_t size, const Break& b) {
  if (format_stack_.empty()) return;
  const auto [type, width] = format_stack_.back();
  switch (type) {
    case box_type::HOV:
      if (size > space_left_) {
        break_new_line(b.offset, width);
      } else {
        break_same_line(b.n);
      }
      return;
    case box_type::HV:
    case box_type::V:
      break_new_line(b.offset, width);
      return;
    case box_type::H:
    case box_type::Fits:
      break_same_line(b.n);
      return;
  }
}

// The indentation is written at once, so a new line followed by an empty text keeps it.
void formatter::break_new_line(std::int64_t offset, std::int64_t width) {
  out_ += '\n';
  const auto indent = std::min(max_indent_, margin_ - width + offset);
  space_left_ = margin_ - indent;
  output_blanks(indent);
}

void formatter::break_same_line(std::int64_t n) {
  space_left_ -= n;
  output_blanks(n);
}

void formatter::force_break_line() {
  if (format_stack_.empty()) {
    out_ += '\n';
    return;
  }
  const auto [type, width] = format_stack_.back();
  if (width <= space_left_) return;
  if (type == box_type::H || type == box_type::Fits) return;
  break_new_line(0, width);
}

void formatter::output_blanks(std::int64_t n) {
  if (n > 0) out_.append(static_cast<std::size_t>(n), ' ');
}

// The bottom entry is a sentinel that is always obsolete.
void formatter::initialize_scan_stack() {
  scan_stack_.clear();
  scan_stack_.push_back({-1, 0, false});
}

// Settles the size of the break (of_break) or box on top of the scan stack. An entry whose
// token has already been printed means the whole stack is stale.
void formatter::set_size(bool of_break) {
  const auto top = scan_stack_.back();
  if (top.left_total < left_total_) {
    initialize_scan_stack();
    return;
  }
  if (of_break != top.is_break) return;
  // A token printed with an unknown size (the line overflowed) can keep its entry until here;
  // its size no longer matters.
  if (top.number >= printed_) queue_[top.number - printed_].size += right_total_;
  scan_stack_.pop_back();
}

void formatter::scan_push(bool of_break, queue_elem e) {
  const auto number = printed_ + queue_.size();
  enqueue(e);
  if (of_break) set_size(true);
  scan_stack_.push_back({right_total_, number, of_break});
}

}  // namespace easy_format::format

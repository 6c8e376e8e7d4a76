// The pretty-printing engine of OCaml's Format module (boxes, break hints, margin 78 and
// maximum indentation 68), ported literally so that lines break exactly where it breaks them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace easy_format::format {

// H never breaks, V always breaks, HV breaks all or nothing, HOV fills; Fits is an H
// chosen at printing time for a box that fits on the line.
enum class box_type { H, V, HV, HOV, Fits };

class formatter {
 public:
  formatter();
  void open_box(box_type type, std::int64_t indent);
  void close_box();
  // The text is kept by reference until it is printed: it must outlive `flush`.
  void print_string(std::string_view text);
  // n blanks if the line is not broken here, else a new line indented by offset.
  void print_break(std::int64_t n, std::int64_t offset);
  // Closes every box and prints everything pending, without a final newline.
  std::string flush();

 private:
  struct Text {
    std::string_view text;
  };
  struct Break {
    std::int64_t n, offset;
  };
  struct Begin {
    std::int64_t indent;
    box_type type;
  };
  struct End {};
  using token = std::variant<Text, Break, Begin, End>;

  // A size below zero is not known yet: it holds minus the total when the token was queued.
  struct queue_elem {
    std::int64_t size;
    token tok;
    std::int64_t length;
  };

  // A token whose size waits for the next break or the end of its box, by its number among
  // all tokens ever queued (it may have been printed meanwhile).
  struct scan_elem {
    std::int64_t left_total;
    std::uint64_t number;
    bool is_break;
  };
  struct format_elem {
    box_type type;
    std::int64_t width;
  };

  void enqueue(queue_elem e);
  void advance_left();
  void format_token(std::int64_t size, const token& tok);
  void format_begin(std::int64_t size, const Begin& b);
  void format_break(std::int64_t size, const Break& b);
  void break_new_line(std::int64_t offset, std::int64_t width);
  void break_same_line(std::int64_t n);
  void force_break_line();
  void output_blanks(std::int64_t n);
  void initialize_scan_stack();
  void set_size(bool of_break);
  void scan_push(bool of_break, queue_elem e);

  std::int64_t margin_ = 78;
  std::int64_t max_indent_ = 68;
  std::int64_t space_left_ = 78;
  std::int64_t left_total_ = 1;
  std::int64_t right_total_ = 1;
  std::int64_t depth_ = 1;
  std::deque<queue_elem> queue_;
  std::uint64_t printed_ = 0;  // the number of the token at the head of the queue
  std::vector<scan_elem> scan_stack_;
  std::vector<format_elem> format_stack_;
  std::string out_;
};

}  // namespace easy_format::format

// Generated code as a tree of lines and indented blocks, and its printing into text or into
// code text (code_text.h), which the emitters that write their code straight as text use.
#pragma once

#include <fmt/compile.h>
#include <fmt/format.h>

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ormelgen_emit/common/code_text.h"

namespace ormelgen_emit::indent {

// Memory for the nodes of generated code, taken in large pieces: the nodes of one definition
// are made, printed and dropped together, and a piece per node from malloc and its freeing cost
// more than the printing. Emptied by its scope, which keeps the pieces for the next definition.
class arena {
 public:
  arena() = default;
  arena(const arena&) = delete;
  arena& operator=(const arena&) = delete;
  void* allocate(std::size_t bytes, std::size_t align);

  // While a scope lives, the nodes made take their memory from its arena, which is emptied
  // when the scope ends: no node made in the scope may outlive it.
  class scope {
   public:
    explicit scope(arena& a);
    ~scope();
    scope(const scope&) = delete;
    scope& operator=(const scope&) = delete;

   private:
    arena& arena_;
    arena* outer_;
  };

 private:
  struct piece {
    std::unique_ptr<std::byte[]> start;
    std::size_t size;
  };
  std::vector<piece> pieces_;
  std::size_t current_ = 0;  // the piece being filled
  std::size_t used_ = 0;     // bytes of it taken
};

namespace detail {
inline thread_local arena* current_arena = nullptr;
}

// The allocator of the nodes' lists: the current arena when they are made in a scope, else the
// heap. It goes along with the list it allocates for, so a list outlives no arena by moving.
template <class T>
struct node_allocator {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  arena* from = detail::current_arena;

  node_allocator() = default;
  template <class U>
  node_allocator(const node_allocator<U>& other) : from(other.from) {}
  node_allocator select_on_container_copy_construction() const { return {}; }

  T* allocate(std::size_t n) {
    if (from) return static_cast<T*>(from->allocate(n * sizeof(T), alignof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    if (!from) std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const node_allocator<U>& other) const {
    return from == other.from;
  }
};

struct t;
using nodes = std::vector<t, node_allocator<t>>;

// A string literal is kept where it stands, and so is a line formatted in a scope, in its
// arena; any other text is owned. Most lines of generated functions are one of the first two,
// and a string for each would cost an allocation per line. A copy owns its text, since it may
// outlive the arena.
struct Line {
  std::string_view kept;
  std::string owned;

  Line(std::string_view kept, std::string owned) : kept(kept), owned(std::move(owned)) {}
  Line(const Line& other) : kept(), owned(other.text()) {}
  Line(Line&&) = default;
  Line& operator=(const Line& other) { return *this = Line(other); }
  Line& operator=(Line&&) = default;
  std::string_view text() const { return kept.data() ? kept : std::string_view(owned); }
};

// Children one indentation step deeper.
struct Block {
  nodes children;
};
// Children at the current indentation.
struct Inline {
  nodes children;
};
// A labelled node: the label is never printed, the node is printed in place. The label "fun"
// marks a function expression. Copies share the node.
struct Annot {
  std::string label;
  std::shared_ptr<const t> node;
};

struct t : std::variant<Line, Block, Inline, Annot> {
  using std::variant<Line, Block, Inline, Annot>::variant;
};

// A list of nodes made by moving its elements in: a braced list would copy every subtree, once
// per level of nesting.
template <class... Ts>
nodes seq(Ts&&... items) {
  nodes v;
  v.reserve(sizeof...(items));
  (v.emplace_back(std::forward<Ts>(items)), ...);
  return v;
}

t line(std::string text);
template <std::size_t N>
t line(const char (&literal)[N]);
// A line formatted in place (a compiled format and its arguments).
template <class Format, class... Args>
requires(sizeof...(Args) > 0) t line(const Format& format, const Args&... args);
// A writable array is no literal: the line would outlive what it holds.
template <std::size_t N>
t line(char (&text)[N]) = delete;
t block(nodes children);
t inline_(nodes children);
t annot(std::string label, t node);

void to_buffer(std::string& buffer, const nodes& items, int offset = 0, int indent = 2);
// The nodes written into code text at the depth, a block two columns deeper.
void to_code(code_text& out, const nodes& items, int depth);
// The code text as nodes, a line each, printed as the text at any depth.
nodes of_code(const code_text& text);
std::string to_string(const nodes& items, int offset = 0, int indent = 2);
// The whole text in one write to the channel, which is not flushed.
void to_channel(std::FILE* out, const nodes& items, int offset = 0, int indent = 2);
void to_stdout(const nodes& items, int offset = 0, int indent = 2);

template <std::size_t N>
t line(const char (&literal)[N]) {
  return Line{std::string_view(literal, N - 1), {}};
}

namespace detail {
// The text of the last line formatted in a scope, before it is copied into the arena.
inline thread_local fmt::memory_buffer line_text;
t arena_line(std::string_view text);
}  // namespace detail

template <class Format, class... Args>
requires(sizeof...(Args) > 0) t line(const Format& format, const Args&... args) {
  if (!detail::current_arena) return Line{{}, fmt::format(format, args...)};
  auto& text = detail::line_text;
  text.clear();
  fmt::format_to(std::back_inserter(text), format, args...);
  return detail::arena_line({text.data(), text.size()});
}

}  // namespace ormelgen_emit::indent

// The blocks that an open node arena hands out: aligned to their size, so that a piece finds its
// block's count of live pieces from its own address.
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <new>

#include "ormel/ast.h"

namespace ormel::ast {

namespace {

constexpr std::size_t block_size = std::size_t{1} << 20;

// Pieces still in use. While its arena hands pieces out of a block, the count starts from a
// bias that no number of frees reaches; the arena takes the bias back, less the pieces it
// handed out, when it moves on, so that handing a piece out needs no atomic operation.
struct block_header {
  std::atomic<std::size_t> live;
};

constexpr std::size_t bias = std::size_t{1} << 62;
constexpr std::size_t header_size = (sizeof(block_header) + node_arena::alignment - 1) /
                                    node_arena::alignment * node_arena::alignment;

thread_local node_arena* innermost = nullptr;

block_header* header_of(void* piece) {
  return reinterpret_cast<block_header*>(reinterpret_cast<std::uintptr_t>(piece) &
                                         ~(block_size - 1));
}

// Frees the block when `count` was the last of its live pieces.
void release(block_header* block, std::size_t count) {
  if (block->live.fetch_sub(count, std::memory_order_acq_rel) == count) munmap(block, block_size);
}

// A block aligned to its size: twice as much is mapped, and what lies outside it unmapped.
block_header* map_block() {
  void* raw =
      mmap(nullptr, 2 * block_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto first = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t start = (first + block_size - 1) & ~(block_size - 1);
  if (start > first) munmap(raw, start - first);
  const std::uintptr_t tail = first + 2 * block_size - (start + block_size);
  if (tail > 0) munmap(reinterpret_cast<void*>(start + block_size), tail);
  return new (reinterpret_cast<void*>(start)) block_header{bias};
}

}  // namespace

node_arena::node_arena() : outer_(innermost) { innermost = this; }

node_arena::~node_arena() {
  retire();
  innermost = outer_;
}

bool node_arena::open() { return innermost != nullptr; }

void node_arena::retire() {
  if (block_ != nullptr) release(static_cast<block_header*>(block_), bias - pieces_);
  block_ = nullptr;
  next_ = end_ = nullptr;
  pieces_ = 0;
}

void* node_arena::allocate(std::size_t size) {
  node_arena& a = *innermost;
  size = (size + alignment - 1) / alignment * alignment;
  if (size > block_size - header_size) throw std::bad_alloc();
  if (static_cast<std::size_t>(a.end_ - a.next_) < size) {
    a.retire();
    auto* block = map_block();
    a.block_ = block;
    a.next_ = reinterpret_cast<char*>(block) + header_size;
    a.end_ = reinterpret_cast<char*>(block) + block_size;
  }
  void* piece = a.next_;
  a.next_ += size;
  a.pieces_ += 1;
  return piece;
}

void node_arena::deallocate(void* p) noexcept { release(header_of(p), 1); }

namespace detail {

// Larger arrays would waste the rest of a block.
constexpr std::size_t largest_in_arena = block_size / 16;

void* allocate_storage(std::size_t size, bool& in_arena) {
  in_arena = node_arena::open() && size <= largest_in_arena;
  return in_arena ? node_arena::allocate(size) : ::operator new(size);
}

void free_storage(void* p, bool in_arena) noexcept {
  if (in_arena) {
    node_arena::deallocate(p);
  } else {
    ::operator delete(p);
  }
}

}  // namespace detail

}  // namespace ormel::ast

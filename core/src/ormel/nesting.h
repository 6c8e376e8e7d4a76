// A guard that counts the levels of a recursion, so that the passes over a schema tree can
// stop with a message before deep input exhausts the stack.
#pragma once

namespace ormel {

// Adds one level to `depth` for as long as it lives.
class nesting {
 public:
  explicit nesting(int& depth) : depth_(++depth) {}
  ~nesting() { --depth_; }
  nesting(const nesting&) = delete;
  nesting& operator=(const nesting&) = delete;

 private:
  int& depth_;
};

}  // namespace ormel

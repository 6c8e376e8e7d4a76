// Names met one after another, each looked for among those before it: the repeats that a
// record's fields, a sum's cases or their JSON names must not hold.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ormel {

// A few names are compared one by one, as most records and sums hold; more go through a
// table, so that thousands of fields are not compared in quadratic time.
class seen_names {
 public:
  seen_names() = default;
  explicit seen_names(std::size_t count) { names_.reserve(count); }

  // The index of the earlier name equal to `name`, if any; otherwise `name` is kept (as a view:
  // its text must outlive this or the next clear()) and counted.
  std::optional<std::size_t> add(std::string_view name);
  // Forgets every name, keeping the room taken, for the next list.
  void clear();

 private:
  std::vector<std::string_view> names_;
  std::unordered_map<std::string_view, std::size_t> table_;  // filled once past a few names
};

}  // namespace ormel

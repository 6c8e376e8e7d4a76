/*
 * Finds repeated names by scanning the vector while it holds fewer than sixteen, and by hash
 * lookup from there on.
 */
#include "ormel/seen_names.h"

namespace ormel {

std::optional<std::size_t> seen_names::add(std::string_view name) {
  constexpr std::size_t few = 16;
  if (names_.size() < few) {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) return i;
  } else {
    // The names kept during the scanning stage enter the table here, with their indices.
    if (table_.empty())
      for (std::size_t i = 0; i < names_.size(); ++i) table_.emplace(names_[i], i);
    const auto [first, fresh] = table_.emplace(name, names_.size());
    if (!fresh) return first->second;
  }
  names_.push_back(name);
  return std::nullopt;
}

void seen_names::clear() {
  names_.clear();
  table_.clear();
}

}  // namespace ormel

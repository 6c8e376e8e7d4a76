/*
 * Picks target identifiers by trying suffixes on a source name until one is neither reserved nor
 * taken, and remembers each choice. The two lists of a translator run in step, sources[i] with
 * targets[i], and an index on each finds i from either side. translate registers a name at its
 * first request, create first looks for a source name still unused, and the remaining lookups
 * change nothing.
 */
#include "ormel/unique_name.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "ormel/quote.h"

namespace ormel::unique_name {

namespace {

// A starting size, not a limit: the lists and tables grow beyond it.
constexpr std::size_t initial_table_size = 100;

bool has_prefix(const std::string& prefix, const std::string& text) {
  return text.starts_with(prefix);
}

// The suffixes "", "_", "2", "3", ...: "_" stands in for "1".
class enumerate_suffixes {
 public:
  std::string next() {
    const long n = count_++;
    if (n == 0) return "";
    if (n == 1) return "_";
    return std::to_string(n);
  }

 private:
  long count_ = 0;
};

bool starts_with_reserved_prefix(const t& tr, const std::string& candidate) {
  return std::any_of(tr.reserved_prefixes.begin(), tr.reserved_prefixes.end(),
                     [&](const std::string& p) { return has_prefix(p, candidate); });
}

// The caller must have found that `src` has no translation yet, as it is not tested here. If
// "type" is reserved the result is "type_", or "type2" when "type_" is taken too.
std::string register_name(t& tr, const std::string& src) {
  enumerate_suffixes suffixes;
  for (;;) {
    // Each round starts again from `src`, so safe prefixes do not pile up.
    std::string candidate = src + suffixes.next();
    // The safe prefix goes in front once; the result is not tested against the prefixes again.
    if (starts_with_reserved_prefix(tr, candidate)) candidate = tr.safe_prefix + candidate;
    translations& both = *tr.both_ways;
    if (tr.reserved_identifiers.contains(candidate) || both.by_target.find(candidate) >= 0)
      continue;
    // The lists are extended first because enter reads the id at the rank it is given.
    both.sources.push_back(src);
    both.targets.push_back(candidate);
    both.by_source.enter(both.sources.size() - 1);
    both.by_target.enter(both.targets.size() - 1);
    return candidate;
  }
}

// The source of the translation to `dst`, if any.
const std::string* source_of(const t& tr, const std::string& dst) {
  // The pointer returned leads into the list and holds only until the next registration, which may
  // move the strings; callers copy at once.
  const int at = tr.both_ways->by_target.find(dst);
  return at < 0 ? nullptr : &tr.both_ways->sources[static_cast<std::size_t>(at)];
}

// The target of the translation of `src`, if any.
const std::string* target_of(const t& tr, const std::string& src) {
  const int at = tr.both_ways->by_source.find(src);
  return at < 0 ? nullptr : &tr.both_ways->targets[static_cast<std::size_t>(at)];
}

}  // namespace

translations::translations() {
  sources.reserve(initial_table_size);
  targets.reserve(initial_table_size);
  by_source.reserve(initial_table_size);
  by_target.reserve(initial_table_size);
}

t init(const std::vector<std::string>& reserved_identifiers,
       const std::vector<std::string>& reserved_prefixes, const std::string& safe_prefix) {
  t tr;
  tr.reserved_identifiers.reserve(initial_table_size);
  tr.reserved_identifiers.insert(reserved_identifiers.begin(), reserved_identifiers.end());
  for (const auto& prefix : reserved_prefixes) {
    if (has_prefix(prefix, safe_prefix)) {
      throw std::invalid_argument(fmt::format(
          "Unique_name.init: safe_prefix {} is not safe as it conflicts with reserved prefix {}",
          quote(safe_prefix), quote(prefix)));
    }
  }
  tr.reserved_prefixes = reserved_prefixes;
  tr.safe_prefix = safe_prefix;
  return tr;
}

// Returns the new source name, not its target, which may differ. If "a" and "a_" have
// translations, "a2" is registered and returned.
std::string create(t& tr, const std::string& src) {
  enumerate_suffixes suffixes;
  for (;;) {
    std::string candidate = src + suffixes.next();
    if (target_of(tr, candidate) != nullptr) continue;
    register_name(tr, candidate);
    return candidate;
  }
}

std::string translate(t& tr, const std::string& src) {
  if (const std::string* found = target_of(tr, src)) return *found;
  // Results depend on the order of requests: with "foo" reserved, "foo" takes "foo_", and a later
  // "foo_" becomes "foo__".
  return register_name(tr, src);
}

std::optional<std::string> translate_only(const t& tr, const std::string& src) {
  if (const std::string* found = target_of(tr, src)) return *found;
  return std::nullopt;
}

std::optional<std::string> reverse_translate(const t& tr, const std::string& dst) {
  if (const std::string* found = source_of(tr, dst)) return *found;
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> all(const t& tr) {
  // A copy is sorted, since the indexes hold positions in the lists, whose order must stay.
  std::vector<std::pair<std::string, std::string>> pairs;
  const translations& both = *tr.both_ways;
  pairs.reserve(both.sources.size());
  for (std::size_t i = 0; i < both.sources.size(); ++i)
    pairs.emplace_back(both.sources[i], both.targets[i]);
  // std::string compares bytes as unsigned char, a proper prefix first.
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace ormel::unique_name

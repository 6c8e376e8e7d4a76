// Translation of source names into unique target identifiers that avoid reserved words and
// prefixes; each translation is fixed on first request and can be looked up both ways.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ormel/sort.h"

namespace ormel::unique_name {

// The source and the target of each translation, in order of registration, each side found by
// open addressing in one array: a program translates every name it writes, and a table with a
// node per name scatters them over memory. It stays where it is made (its indexes see its lists).
struct translations {
  translations();
  translations(const translations&) = delete;
  translations& operator=(const translations&) = delete;

  std::vector<std::string> sources, targets;
  sort::rank_index<std::string> by_source{sources}, by_target{targets};
};

// A translator only grows: a source name keeps its first target for the translator's life.
struct t {
  std::unordered_set<std::string> reserved_identifiers;
  std::vector<std::string> reserved_prefixes;
  std::string safe_prefix;
  std::unique_ptr<translations> both_ways = std::make_unique<translations>();
};

// Throws std::invalid_argument when the safe prefix itself starts with a reserved prefix.
t init(const std::vector<std::string>& reserved_identifiers,
       const std::vector<std::string>& reserved_prefixes, const std::string& safe_prefix);

// A source name derived from `src` that had no translation yet, now registered.
std::string create(t& translator, const std::string& src);
std::string translate(t& translator, const std::string& src);
std::optional<std::string> translate_only(const t& translator, const std::string& src);
std::optional<std::string> reverse_translate(const t& translator, const std::string& dst);
// Every (source, target) pair, by source name in byte order.
std::vector<std::pair<std::string, std::string>> all(const t& translator);

}  // namespace ormel::unique_name

// Translation of source names into unique target identifiers that avoid reserved words and
// prefixes; each translation is fixed on first request and can be looked up both ways.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ormel::unique_name {

// A translator only grows: a source name keeps its first target for the translator's life.
struct t {
  std::unordered_set<std::string> reserved_identifiers;
  std::vector<std::string> reserved_prefixes;
  std::string safe_prefix;
  std::unordered_map<std::string, std::string> translations;
  std::unordered_map<std::string, std::string> reverse_translations;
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

#include "ormelgen_emit/string_match/string_match.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>

#include "ormel/quote.h"

namespace ormelgen_emit::string_match {

namespace {

// A key and its index, which the matcher yields when the string equals it.
struct keyed {
  std::string_view key;
  std::size_t index;
};

// The position tested: the length (-1), or the byte at that offset of the slice.
constexpr int length = -1;

unsigned char byte_at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

void append_number(std::string& s, std::size_t n) {
  const fmt::format_int digits(n);
  s.append(digits.data(), digits.size());
}

// The lines of a piece of code written earlier, at the writer's indentation.
void write_piece(code_text& out, const code_text& piece) { out.append(piece, out.indent); }

// Writes the decision tree straight from the keys sorted by length then bytes: a position where
// the remaining keys all agree becomes one more test of the pending conjunction, one where they
// diverge a match over the runs of equal values. Tests are appended as text, not formatted: they
// are most of the matcher.
class writer {
 public:
  writer(code_text& out, const options& o, const code_text& error)
      : out_(out),
        o_(o),
        error_(error),
        char_at_first_("String.unsafe_get " + o.string_id + " " + o.pos_id),
        char_at_("String.unsafe_get " + o.string_id + " (" + o.pos_id + "+") {}

  // The keys of the group agree on every position before p; the tests from offset `from` of
  // tests_ on are still to be written.
  void tree(std::span<const keyed> group, int p, std::size_t from) {
    const auto key = group.front().key;
    if (group.size() == 1) {
      if (p == length) add_test(from, p, key.size());
      for (auto i = static_cast<std::size_t>(std::max(p, 0)); i < key.size(); ++i)
        add_test(from, static_cast<int>(i), byte_at(key, i));
      if (tests_.size() == from) return index(group.front());
      return conditional(from, [&] { index(group.front()); });
    }
    if (p != length && static_cast<std::size_t>(p) >= key.size())
      throw std::invalid_argument("String_match.make_tree: duplicate key " + ormel::quote(key));
    const auto value_at = [p](const keyed& k) {
      return p == length ? k.key.size() : std::size_t{byte_at(k.key, static_cast<std::size_t>(p))};
    };
    // Sorted: the group agrees at p when its first and last keys do.
    if (value_at(group.back()) == value_at(group.front())) {
      add_test(from, p, value_at(group.front()));
      return tree(group, p + 1, from);
    }
    if (tests_.size() == from) return match(group, p, value_at);
    conditional(from, [&] { match(group, p, value_at); });
  }

 private:
  void index(const keyed& k) { out_.emit("$index$"_code, {{"index", k.index}}); }

  void append_value(std::string& s, int p) const {
    if (p == length) {
      s += o_.len_id;
    } else if (p == 0) {
      s += char_at_first_;
    } else {
      s += char_at_;
      append_number(s, static_cast<std::size_t>(p));
      s += ')';
    }
  }

  // The pattern of the value at p: a length's digits (kept in `digits`) or a byte's literal.
  static std::string_view pattern(int p, std::size_t v, const fmt::format_int& digits) {
    if (p == length) return {digits.data(), digits.size()};
    return quoted_chars()[v];
  }

  // Each byte as an OCaml character literal.
  static const std::array<std::string, 256>& quoted_chars() {
    static const auto quoted = [] {
      std::array<std::string, 256> all;
      for (std::size_t c = 0; c < all.size(); ++c) all[c] = ormel::quote_char(static_cast<char>(c));
      return all;
    }();
    return quoted;
  }

  void add_test(std::size_t from, int p, std::size_t v) {
    if (tests_.size() > from) tests_ += " && ";
    append_value(tests_, p);
    tests_ += " = ";
    tests_ += pattern(p, v, fmt::format_int(v));
  }

  // The pending tests guard the branch. Their line is written before the branch, which then
  // drops them and adds its own.
  template <class Then>
  void conditional(std::size_t from, const Then& then) {
    out_.emit(R"(
      if $tests$ then (
        $then$
      )
      else (
        $error$
      )
    )"_code,
              {{"tests", std::string_view(tests_).substr(from)},
               {"then",
                [&] {
                  tests_.resize(from);
                  then();
                }},
               {"error", [&] { write_piece(out_, error_); }}});
  }

  // A match over the runs of the group's values at p, each branch a tree of its own.
  template <class Value>
  void match(std::span<const keyed> group, int p, const Value& value_at) {
    std::string value;
    append_value(value, p);
    const auto branches = [&] {
      for (auto from = group.begin(); from != group.end();) {
        const auto v = value_at(*from);
        const auto to =
            std::find_if(from, group.end(), [&](const keyed& k) { return value_at(k) != v; });
        out_.emit(R"(
          | $pattern$ -> (
              $tree$
            )
        )"_code,
                  {{"pattern", pattern(p, v, fmt::format_int(v))},
                   {"tree", [&] {
                      tree({from, to}, p + 1, tests_.size());
                    }}});
        from = to;
      }
    };
    out_.emit(
        R"(
      match $value$ with
        $branches$
        | _ -> (
            $error$
          )
    )"_code,
        {{"value", value}, {"branches", branches}, {"error", [&] { write_piece(out_, error_); }}});
  }

  code_text& out_;
  const options& o_;
  const code_text& error_;
  // The byte at the slice's start, and at an offset of it up to the offset.
  const std::string char_at_first_, char_at_;
  std::string tests_;
};

// Writes the matcher of the keys (reordered), the error code written into it.
void write_matcher(code_text& out, const code_text& error, std::span<keyed> keys,
                   const options& o) {
  // By length, then by bytes (compared unsigned); equal keys stay in input order, the first of
  // them named by the error.
  std::ranges::sort(keys, [](const keyed& a, const keyed& b) {
    if (a.key.size() != b.key.size()) return a.key.size() < b.key.size();
    const int order = a.key.compare(b.key);
    return order != 0 ? order < 0 : a.index < b.index;
  });
  writer(out, o, error).tree(keys, length, 0);
}

// Writes the factored matcher; no key: the error code.
void write_factored(code_text& out, const code_text& error, std::span<keyed> keys,
                    const options& o) {
  if (keys.empty()) return write_piece(out, error);
  const auto* exn = std::get_if<Exn>(&o.exit_with);
  if (!exn) return write_matcher(out, error, keys, o);
  code_text raise;
  raise.emit("raise ($exn$)"_code, {{"exn", exn->name}});
  out.emit(R"(
    try
      $matcher$
    with $exn$ -> (
        $error$
      )
  )"_code,
           {{"matcher", [&] { write_matcher(out, raise, keys, o); }},
            {"exn", exn->name},
            {"error", [&] { write_piece(out, error); }}});
}

}  // namespace

void write_ocaml_int_matcher(code_text& out, const code_text& error,
                             std::span<const std::string_view> keys, const options& o) {
  std::vector<keyed> keyed_keys;
  keyed_keys.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) keyed_keys.push_back({keys[i], i});
  out.emit(R"(
    fun $s$ $pos$ $len$ ->
      if $pos$ < 0 || $len$ < 0 || $pos$ + $len$ > String.length $s$ then
        invalid_arg "out-of-bounds substring position or length";
      $matcher$
  )"_code,
           {{"s", o.string_id},
            {"pos", o.pos_id},
            {"len", o.len_id},
            {"matcher", [&] { write_factored(out, error, keyed_keys, o); }}});
}

bool recent_matchers::met::same(std::span<const std::string_view> other,
                                std::string_view error_text) const {
  if (other.size() != sizes.size() || error != error_text) return false;
  std::size_t at = 0;
  for (std::size_t i = 0; i < other.size(); ++i) {
    if (std::string_view(keys).substr(at, sizes[i]) != other[i]) return false;
    at += sizes[i];
  }
  return at == keys.size();
}

void recent_matchers::write(code_text& out, const code_text& error,
                            std::span<const std::string_view> keys) {
  const auto found =
      std::ranges::find_if(met_, [&](const met& m) { return m.same(keys, error.view()); });
  if (found == met_.end()) {
    write_ocaml_int_matcher(out, error, keys, o_);
    return remember(keys, error);
  }
  auto& text = found->text;
  if (text.view().empty() || text.indent > out.indent) {
    // Met twice, or met shallower than kept: kept as written at this indentation.
    text.clear();
    text.indent = out.indent;
    write_ocaml_int_matcher(text, error, keys, o_);
  }
  out.append(text, out.indent - text.indent);
}

void recent_matchers::remember(std::span<const std::string_view> keys, const code_text& error) {
  auto& m = met_[next_];
  next_ = (next_ + 1) % met_.size();
  m.keys.clear();
  m.sizes.clear();
  for (const auto k : keys) {
    m.keys += k;
    m.sizes.push_back(k.size());
  }
  m.error = error.view();
  m.text.clear();
}

}  // namespace ormelgen_emit::string_match

// List and option helpers shared by the core library and the generators, for the few
// operations that the standard library does not offer directly. Formatting is {fmt}'s.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ormel/failure.h"

namespace ormel::import {

namespace list {

// The present results of f, in list order.
template <typename T, typename F>
auto filter_map(F&& f, const std::vector<T>& xs) {
  std::vector<typename std::invoke_result_t<F&, const T&>::value_type> out;
  for (const auto& x : xs) {
    if (auto y = f(x)) out.push_back(std::move(*y));
  }
  return out;
}

// f(x1) followed by f(x2) ..., each computed in list order.
template <typename T, typename F>
auto concat_map(F&& f, const std::vector<T>& xs) {
  std::invoke_result_t<F&, const T&> out;
  for (const auto& x : xs) {
    auto ys = f(x);
    out.insert(out.end(), std::make_move_iterator(ys.begin()), std::make_move_iterator(ys.end()));
  }
  return out;
}

// f(true, x1), f(false, x2), ..., f(false, xn).
template <typename T, typename F>
auto map_first(F&& f, const std::vector<T>& xs) {
  std::vector<std::invoke_result_t<F&, bool, const T&>> out;
  out.reserve(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) out.push_back(f(i == 0, xs[i]));
  return out;
}

// f(0), ..., f(n-1); a negative n is an invalid argument.
template <typename F>
auto init(long n, F&& f) {
  if (n < 0) throw std::invalid_argument("List.init");
  std::vector<std::invoke_result_t<F&, long>> out;
  out.reserve(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) out.push_back(f(i));
  return out;
}

// f(0, x1), f(1, x2), ...
template <typename T, typename F>
auto mapi(F&& f, const std::vector<T>& xs) {
  std::vector<std::invoke_result_t<F&, std::size_t, const T&>> out;
  out.reserve(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) out.push_back(f(i, xs[i]));
  return out;
}

// The first present result of f; f is not applied past it.
template <typename T, typename F>
auto find_map(F&& f, const std::vector<T>& xs) -> std::invoke_result_t<F&, const T&> {
  for (const auto& x : xs) {
    if (auto y = f(x)) return y;
  }
  return std::nullopt;
}

// Rebinds the first pair with an equal key; a missing key leaves the list as it was.
template <typename K, typename V>
std::vector<std::pair<K, V>> assoc_update(const std::type_identity_t<K>& key,
                                          const std::type_identity_t<V>& value,
                                          std::vector<std::pair<K, V>> xs) {
  for (auto& [k, v] : xs) {
    if (k == key) {
      v = value;
      break;
    }
  }
  return xs;
}

// x1, sep..., x2, sep..., xn.
template <typename T>
std::vector<T> insert_sep(const std::vector<T>& xs, const std::vector<T>& sep) {
  std::vector<T> out;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (i > 0) out.insert(out.end(), sep.begin(), sep.end());
    out.push_back(xs[i]);
  }
  return out;
}

template <typename A, typename B, typename C>
std::tuple<std::vector<A>, std::vector<B>, std::vector<C>> split3(
    const std::vector<std::tuple<A, B, C>>& xs) {
  std::tuple<std::vector<A>, std::vector<B>, std::vector<C>> out;
  for (const auto& [a, b, c] : xs) {
    std::get<0>(out).push_back(a);
    std::get<1>(out).push_back(b);
    std::get<2>(out).push_back(c);
  }
  return out;
}

// The value of the first pair with an equal key; std::out_of_range when there is none.
template <typename K, typename V>
const V& assoc_exn(const std::type_identity_t<K>& key, const std::vector<std::pair<K, V>>& xs) {
  for (const auto& [k, v] : xs) {
    if (k == key) return v;
  }
  throw std::out_of_range("Not_found");
}

template <typename K, typename V>
std::optional<V> assoc(const std::type_identity_t<K>& key, const std::vector<std::pair<K, V>>& xs) {
  for (const auto& [k, v] : xs) {
    if (k == key) return v;
  }
  return std::nullopt;
}

}  // namespace list

namespace option {

template <typename T, typename F>
auto map(F&& f, const std::optional<T>& o) -> std::optional<std::invoke_result_t<F&, const T&>> {
  if (!o) return std::nullopt;
  return f(*o);
}

template <typename T>
T value_exn(std::optional<T> o) {
  if (!o) throw Failure("Option.value_exn");
  return std::move(*o);
}

template <typename T>
T value(std::type_identity_t<T> default_value, std::optional<T> o) {
  return o ? std::move(*o) : std::move(default_value);
}

template <typename T>
bool is_some(const std::optional<T>& o) {
  return o.has_value();
}

// The monadic bind: f returns an optional itself.
template <typename T, typename F>
auto bind(const std::optional<T>& o, F&& f) -> std::invoke_result_t<F&, const T&> {
  if (!o) return std::nullopt;
  return f(*o);
}

}  // namespace option

}  // namespace ormel::import

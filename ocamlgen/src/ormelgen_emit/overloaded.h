// The visitor helper for std::visit over the generator's tagged unions: one lambda per
// alternative, gathered into one overload set.
#pragma once

namespace ormelgen_emit {

template <class... Fs>
struct overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
overloaded(Fs...) -> overloaded<Fs...>;

}  // namespace ormelgen_emit

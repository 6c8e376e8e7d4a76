// Generation errors compared by their message alone, without the location before it.
#pragma once

#include <functional>
#include <string>

#include "ormel/failure.h"

namespace ormelgen_test {

inline std::string failure_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const ormel::Failure& e) {
    const std::string text = e.what();
    return text.substr(text.find(":\n") + 2);
  }
  return "no failure";
}

}  // namespace ormelgen_test

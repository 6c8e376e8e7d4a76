// Tests of operations that fail with the standard failure compare its message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ormel/failure.h"

namespace ormel_test {

// Runs `f` and returns the message of the standard failure it raises.
template <typename F>
std::string failure_of(F&& f) {
  try {
    f();
  } catch (const ormel::Failure& e) {
    return e.what();
  }
  ADD_FAILURE() << "no failure";
  return "";
}

}  // namespace ormel_test

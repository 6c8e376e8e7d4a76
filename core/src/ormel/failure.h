// The project-wide standard failure: a finished message for the drivers to print.
#pragma once

#include <stdexcept>

namespace ormel {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ormel

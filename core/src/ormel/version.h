// The version of the core library, as the programs report it.
#pragma once

namespace ormel::version {

inline constexpr const char* version = "2.9.1";

}  // namespace ormel::version

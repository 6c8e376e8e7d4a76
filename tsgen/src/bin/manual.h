// The texts that ormelts shows about itself: the manual page of `--help` and the usage
// lines that follow a command-line error.
#pragma once

#include <string_view>

namespace ormelts_main {

extern const std::string_view manual_page;
extern const std::string_view usage_hint;  // after a command-line error, on standard error

}  // namespace ormelts_main

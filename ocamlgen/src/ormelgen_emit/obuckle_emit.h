// BuckleScript JSON codec generator: entry point of -bs.
// Only the entry point exists so far; it refuses to run.
#pragma once

#include "ormelgen_emit/ox_emit.h"

namespace ormelgen_emit::obuckle_emit {

void make_ocaml_files(const ox_emit::settings& s);

}  // namespace ormelgen_emit::obuckle_emit

// The Biniou emitter (-t, -b and the default legacy mode): the type definitions of a schema
// and, beside them, its Biniou writers and readers.
#pragma once

#include "ormel/annot.h"
#include "ormelgen_emit/ox_emit.h"

namespace ormelgen_emit::ob_emit {

const ormel::annot::annot_schema& annot_schema();

void make_ocaml_files(const ox_emit::settings& s);

}  // namespace ormelgen_emit::ob_emit

/*
 * Any call fails at once with ormel::Failure, leaving the settings unread and nothing written.
 */
#include "ormelgen_emit/obuckle_emit.h"

#include "ormel/failure.h"

namespace ormelgen_emit::obuckle_emit {

void make_ocaml_files(const ox_emit::settings&) {
  throw ormel::Failure("ormelgen: the BuckleScript output mode (-bs) is not implemented yet");
}

}  // namespace ormelgen_emit::obuckle_emit

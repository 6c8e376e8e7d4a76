#include "ormelgen_emit/ob_emit.h"

#include "ormel/failure.h"

namespace ormelgen_emit::ob_emit {

void make_ocaml_files(const ox_emit::settings&) {
  throw ormel::Failure(
      "ormelgen: the Biniou output modes (-t, -b, -biniou) are not implemented yet");
}

}  // namespace ormelgen_emit::ob_emit

/*
 * Refuses each call to the JSON file generator by throwing ormel::Failure, before a setting is
 * looked at or output produced.
 */
#include "ormelgen_emit/oj_emit.h"

#include "ormel/failure.h"

namespace ormelgen_emit::oj_emit {

void make_ocaml_files(const ox_emit::settings&, bool, const std::optional<std::string>&,
                      const std::optional<std::string>&) {
  throw ormel::Failure("ormelgen: the JSON output modes (-j, -json) are not implemented yet");
}

}  // namespace ormelgen_emit::oj_emit

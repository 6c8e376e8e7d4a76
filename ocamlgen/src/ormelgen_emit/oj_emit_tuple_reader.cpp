// JSON tuple readers: the body of `fun p lb -> ...` that reads a JSON array or a parenthesised
// list cell by cell.
#include "ormel/failure.h"
#include "ormelgen_emit/oj_emit.h"

namespace ormelgen_emit::oj_emit {

code make_tuple_reader(const json_settings&, const std::vector<mapping::cell_mapping<reprs>>&) {
  throw ormel::Failure("ormelgen: JSON readers of tuples are not implemented yet");
}

}  // namespace ormelgen_emit::oj_emit

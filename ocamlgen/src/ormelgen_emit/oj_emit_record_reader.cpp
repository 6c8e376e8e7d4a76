// JSON record readers: the body of `fun p lb -> ...` that reads a JSON object member by member.
#include "ormel/failure.h"
#include "ormelgen_emit/oj_emit.h"

namespace ormelgen_emit::oj_emit {

code make_record_reader(const json_settings&, const std::optional<std::string>&,
                        const ormel::ast::loc&, const std::vector<mapping::field_mapping<reprs>>&,
                        const ormel::json::json_record&) {
  throw ormel::Failure("ormelgen: JSON readers of records are not implemented yet");
}

}  // namespace ormelgen_emit::oj_emit

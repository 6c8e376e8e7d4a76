#include "ormelgen_emit/code_text.h"

namespace ormelgen_emit {

void code_text::append(const code_text& piece, int extra) {
  const char* from = piece.text.data();
  for (const auto at : piece.starts) {
    text.append(from, piece.text.data() + at);
    start(extra);
    from = piece.text.data() + at;
  }
  text.append(from, piece.text.data() + piece.text.size());
}

}  // namespace ormelgen_emit

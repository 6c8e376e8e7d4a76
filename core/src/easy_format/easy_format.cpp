/*
 * Builds the document tree that pretty::to_string renders: each function wraps its arguments in an
 * immutable shared node.
 */
#include "easy_format/easy_format.h"

#include <utility>

namespace easy_format {

node_ptr atom(std::string text) { return std::make_shared<const node>(Atom{std::move(text)}); }

// Texts and children come by value and are moved in, while param is copied into the node.
node_ptr list(std::string opening, std::string separator, std::string closing,
              const list_param& param, std::vector<node_ptr> children) {
  return std::make_shared<const node>(List{std::move(opening), std::move(separator),
                                           std::move(closing), param, std::move(children)});
}

node_ptr label(node_ptr label, const label_param& param, node_ptr body) {
  return std::make_shared<const node>(Label{std::move(label), param, std::move(body)});
}

}  // namespace easy_format

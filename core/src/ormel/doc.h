// Documentation of schema nodes: the doc text annotation read as markup, printed back
// to markup, and rendered as HTML.
#pragma once

#include <optional>
#include <string>

#include "ormel/annot.h"
#include "ormel/ast.h"
#include "ormel/doc_types.h"

namespace ormel::doc {

namespace text {

// Malformed markup fails with ormel::Failure, located at `l`.
doc_types::doc parse(const ast::loc& l, const std::string& text);

// Markup that reads back as the same words, braces and backslashes.
std::string print_blocks(const doc_types::doc& d);
std::string print_block(const doc_types::block& b);

}  // namespace text

// Where the doc text may be written.
inline const annot::annot_schema doc_annot_schema = {{"doc",
                                                      {{annot::annot_target::Module_head, "text"},
                                                       {annot::annot_target::Type_def, "text"},
                                                       {annot::annot_target::Variant, "text"},
                                                       {annot::annot_target::Field, "text"}}}};

// The document of the annotation's doc text, absent without one; markup errors at `l`.
std::optional<doc_types::doc> get_doc(const ast::loc& l, const ast::annot& a);

std::string html_of_doc(const doc_types::doc& d);

}  // namespace ormel::doc

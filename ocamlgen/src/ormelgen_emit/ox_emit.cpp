/*
 * Supplies the steps that an emitter of OCaml code strings together: reading the definitions,
 * grouping them by recursion, starting a text with its preamble and writing the results out.
 * Definitions pass from load through sort_body to the emitter, whose interface and implementation
 * texts end in write_ocaml, as a pair of files or as one module expression on standard output. The
 * functions keep no state between calls, and the small text helpers return strings for the caller
 * to place.
 */
#include "ormelgen_emit/ox_emit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <system_error>

#include "ormel/output_file.h"
#include "ormel/quote.h"
#include "ormelgen_emit/overloaded.h"

namespace ormelgen_emit::ox_emit {

ormel::util::loaded load(const settings& s, const ormel::annot::annot_schema& schema) {
  ormel::util::load_options options;
  options.annot_schema = schema;
  options.inherit_fields = true;
  options.inherit_variants = true;
  options.pos_fname = s.pos_fname;
  options.pos_lnum = s.pos_lnum.value_or(1);
  if (s.input_file) return ormel::util::load_file(*s.input_file, options);
  return ormel::util::read_channel(std::cin, options);
}

ocaml::module_groups sort_body(const ormel::ast::module_body& body, bool all_rec) {
  if (all_rec) return {{true, body}};
  ocaml::module_groups groups;
  for (auto& g : ormel::util::tsort(body)) groups.emplace_back(g.is_cycle, std::move(g.items));
  return groups;
}

std::string preamble(const settings& s, const std::string& typedefs) {
  std::string buffer;
  buffer.reserve(1000);
  buffer += header(s.input_file) + "\n";
  write_opens(buffer, s.opens);
  if (s.with_typedefs) buffer += typedefs + "\n";
  if (s.with_typedefs && s.with_fundefs) buffer += "\n";
  return buffer;
}

std::string insert_annot(const std::optional<std::string>& type) {
  return type ? " : " + *type : "";
}

// The parentheses tie the annotation to the whole expression: f x with type t gives (f x : t).
// Without a type the expression comes back bare, so a caller that needs grouping must add its own.
std::string opt_annot(const std::optional<std::string>& type, const std::string& expr) {
  return type ? "(" + expr + " : " + *type + ")" : expr;
}

std::string opt_annot_def(const std::optional<std::string>& type, const std::string& name) {
  return type ? name + " : " + *type : name;
}

// Follows only the first node down, through blocks and inlines, until it meets an annotation
// labelled fun. The text of a line is not inspected, so a plain line that begins with fun gives
// false, as does an empty list.
bool is_lambda(const std::vector<indent::t>& nodes) {
  if (nodes.empty()) return false;
  return std::visit(
      overloaded{
          [](const indent::Line&) { return false; },
          [](const indent::Block& b) { return is_lambda(b.children); },
          [](const indent::Inline& i) { return is_lambda(i.children); },
          [](const indent::Annot& a) { return a.label == "fun" || is_lambda({*a.node}); },
      },
      static_cast<const std::variant<indent::Line, indent::Block, indent::Inline, indent::Annot>&>(
          nodes.front()));
}

std::string name_of_var(const std::string& var) { return "_" + var; }

// The result has no parentheses: name x with i 1 and n 3 gives _, x, _. An i outside 0 to n - 1
// leaves only underscores.
std::string nth(const std::string& name, int i, int n) {
  std::string text;
  for (int k = 0; k < n; ++k) {
    if (k > 0) text += ", ";
    text += k == i ? name : "_";
  }
  return text;
}

std::pair<std::string, std::string> get_let(bool is_rec, bool is_first) {
  if (!is_first) return {"and", "and"};
  if (is_rec) return {"let rec", "and"};
  return {"let", "let"};
}

void write_file(const std::string& path, const std::string& text) {
  ormel::output_file::write_all({{path, text}});
}

void write_ocaml(const std::optional<std::string>& output_base, const std::string& intf,
                 const std::string& impl) {
  if (output_base) {
    // Both files are replaced together or not at all, so the pair never mixes two runs.
    ormel::output_file::write_all({{*output_base + ".mli", intf}, {*output_base + ".ml", impl}});
    return;
  }
  print_stdout("struct\n" + impl + "\nend :\nsig\n" + intf + "\nend\n");
}

void print_stdout(const std::string& text) {
  // Cleared so that the exception cannot carry a code left over from an earlier call. The flush is
  // part of the check because fwrite may only have filled the buffer, and the real write can still
  // fail.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    throw std::system_error(errno, std::generic_category(), "standard output");
}

void write_opens(std::string& buffer, const std::vector<std::string>& modules) {
  for (const auto& m : modules) buffer += "open " + m + "\n";
  buffer += "\n";
}

std::string header(const std::optional<std::string>& input_file) {
  std::string name = "stdin";
  // Only the part after the last slash is kept, so the header does not depend on the directory of
  // the input.
  if (input_file) {
    const auto slash = input_file->find_last_of('/');
    name = ormel::quote(slash == std::string::npos ? *input_file : input_file->substr(slash + 1));
  }
  return "(* Auto-generated from " + name + " *)\n[@@@ocaml.warning \"-27-32-33-35-39\"]";
}

}  // namespace ormelgen_emit::ox_emit

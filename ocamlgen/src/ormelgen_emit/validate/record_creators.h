// The create_ functions of record definitions, which every target writes with -j, -b, -v and
// -bs when asked (`with_create`). Included by ox_emit.h, whose names it uses.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <variant>
#include <vector>

namespace ormelgen_emit::record_creators {

template <class R>
const mapping::Record<R>* creator_record(const mapping::def<R>& d) {
  if (!d.value) return nullptr;
  const auto* record = std::get_if<mapping::Record<R>>(&d.value->base());
  if (!record) return nullptr;
  const auto* r = mapping::get_if<ocaml::repr::Record>(&record->ocaml_repr);
  return r && r->kind == ocaml::ocaml_record::Record ? record : nullptr;
}

// The create_ function of a record definition: its declaration and its definition, appended
// to `out`; nothing for any other definition.
template <class R>
void write_intf(std::string& out, const mapping::deref_fn<R>& deref, const mapping::def<R>& d) {
  const auto* record = creator_record(d);
  if (!record) return;
  code_text text;
  text.emit(R"(
    val create_$name$ :
      $fields$
      unit -> $full$
      (** Create a record of type {!type:$name$}. *)

  )"_code,
            {{"name", d.name},
             {"fields",
              [&] {
                for (const auto& f : record->fields)
                  text.emit("$decl$ ->"_code, {{"decl", ocaml::creator_decl(deref, f)}});
              }},
             {"full", ox_emit::get_full_type_name(d)}});
  out += text.view();
}

template <class R>
void write_impl(std::string& out, const mapping::deref_fn<R>& deref, const mapping::def<R>& d) {
  const auto* record = creator_record(d);
  if (!record) return;
  code_text text;
  text.emit(R"(
    $head$
      $params$
      () : $full$ =
      {
        $fields$
      }
  )"_code,
            // The head ends in a blank, as it always has.
            {{"head", "let create_" + d.name + " "},
             {"params",
              [&] {
                for (const auto& f : record->fields)
                  text.emit("$param$"_code, {{"param", ocaml::creator_param(deref, f)}});
              }},
             {"full", ox_emit::get_full_type_name(d)},
             {"fields", [&] {
                for (const auto& f : record->fields)
                  text.emit("$name$ = $name$;"_code,
                            {{"name", mapping::get<ocaml::repr::Field>(f.ocaml_repr).field.fname}});
              }}});
  out += text.view();
}

// The declaration and the empty line after it, of an exported definition, when asked.
template <class R>
void maybe_write_intf(bool with_create, const mapping::deref_fn<R>& deref, std::string& buffer,
                      const mapping::def<R>& d) {
  if (!with_create || !ox_emit::include_intf(d)) return;
  write_intf(buffer, deref, d);
  buffer += "\n";
}

// The definitions, made a group at a time as the groups are mapped, and written after all
// other functions: a failure to make them is held until then (the text made after it
// dropped), so that a failure of the functions written before them comes first. The text is
// held in pieces of some tens of kilobytes: the heap finds room for them where the schema's
// trees were freed, where one text as large as all would be mapped apart.
template <class R>
class deferred_impls {
 public:
  void add(const mapping::deref_fn<R>& deref, const std::vector<mapping::def<R>>& defs) {
    if (failure_) return;
    try {
      for (const auto& d : defs) {
        if (!ox_emit::include_intf(d)) continue;
        if (pieces_.empty() || pieces_.back().size() >= piece_size) pieces_.emplace_back();
        write_impl(pieces_.back(), deref, d);
      }
    } catch (...) {
      failure_ = std::current_exception();
    }
  }
  // Raises the failure held, else writes the text.
  void write(ox_emit::text_out& impl) const {
    if (failure_) std::rethrow_exception(failure_);
    for (const auto& piece : pieces_) impl += piece;
  }

 private:
  static constexpr std::size_t piece_size = 32 * 1024;
  std::vector<std::string> pieces_;
  std::exception_ptr failure_;
};

}  // namespace ormelgen_emit::record_creators

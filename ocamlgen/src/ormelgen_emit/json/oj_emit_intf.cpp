// The interface file's declarations: each exported definition's writers and readers, and its
// record creator.
#include "ormelgen_emit/json/oj_emit.h"

namespace ormelgen_emit::oj_emit {

// Walks the groups in order and appends to buffer, for each definition that include_intf accepts,
// four val declarations and then whatever the record creators add. The declarations must agree
// with the functions written in oj_emit.cpp: the same names, the parameters' functions in front,
// then the remaining arguments.
void make_ocaml_json_intf(bool with_create, const mapping::deref_fn<reprs>& deref,
                          std::string& buffer, const std::vector<jdef_group>& groups) {
  code_text text;
  for (const auto& [is_rec, defs] : groups) {
    for (const auto& d : defs) {
      if (!ox_emit::include_intf(d)) continue;
      // A function of each type parameter comes first.
      const auto params = [&](code_template tmpl) {
        // tmpl is copied because this closure runs later, inside text.emit, after params has
        // returned. With parameter a, the writer template gives (Buffer.t -> 'a -> unit) ->;
        // without parameters nothing is emitted.
        return [&d, &text, tmpl] {
          for (const auto& v : d.params) text.emit(tmpl, {{"v", v}});
        };
      };
      // One code_text serves all definitions; without clearing it, the append below would repeat
      // the earlier declarations.
      text.clear();
      text.emit(
          R"(
        val write_$name$ :
          $writer_params$
          Buffer.t -> $full$ -> unit
          (** Output a JSON value of type {!type:$name$}. *)

        val string_of_$name$ :
          $writer_params$
          ?len:int -> $full$ -> string
          (** Serialize a value of type {!type:$name$}
              into a JSON string.
              @param len specifies the initial length
                         of the buffer used internally.
                         Default: 1024. *)

        val read_$name$ :
          $reader_params$
          Yojson.Safe.lexer_state -> Lexing.lexbuf -> $full$
          (** Input JSON data of type {!type:$name$}. *)

        val $name$_of_string :
          $reader_params$
          string -> $full$
          (** Deserialize JSON data of type {!type:$name$}. *)

      )"_code,
          {{"name", d.name},
           {"full", ox_emit::get_full_type_name(d)},
           {"writer_params", params("(Buffer.t -> '$v$ -> unit) ->"_code)},
           {"reader_params", params("(Yojson.Safe.lexer_state -> Lexing.lexbuf -> '$v$) ->"_code)}});
      buffer += text.view();
      record_creators::maybe_write_intf(with_create, deref, buffer, d);
    }
  }
}

}  // namespace ormelgen_emit::oj_emit

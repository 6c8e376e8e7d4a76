// The interface file's declarations: each exported definition's tag, writers and readers, and
// its record creator.
#include "ormelgen_emit/biniou/ob_emit.h"

namespace ormelgen_emit::ob_emit {

namespace {

// The interface's writers and readers of one definition.
void make_biniou_functions_intf(code_text& out, const bdef& d) {
  // The pieces come from param_types, so the declared types keep the order in which put_arg passes
  // the functions. For the parameter a, a writer gets three lines (the tag, then the same function
  // type twice) and a reader two; without parameters no line is emitted.
  const auto param_lines = [&](bool writer) {
    // The flag is captured by copy because the returned callback runs after this call has ended,
    // when a reference to it would dangle.
    return [&, writer] {
      for (const auto& type : param_types(d.params, writer)) out.emit("$type$"_code, {{"type", type}});
    };
  };
  // ?len and ?pos stand after the functions of the type parameters, as in the heads that the
  // implementation writes; the two orders must stay the same for the signatures to match.
  out.emit(R"(
    (* Writers for type $name$ *)

    val $name$_tag : Bi_io.node_tag
      (** Tag used by the writers for type {!$name$}.
          Readers may support more than just this tag. *)

    val write_untagged_$name$ :
      $writer_params$
      Bi_outbuf.t -> $type$ -> unit
      (** Output an untagged biniou value of type {!type:$name$}. *)

    val write_$name$ :
      $writer_params$
      Bi_outbuf.t -> $type$ -> unit
      (** Output a biniou value of type {!type:$name$}. *)

    val string_of_$name$ :
      $writer_params$
      ?len:int -> $type$ -> string
      (** Serialize a value of type {!type:$name$} into
          a biniou string. *)

    (* Readers for type $name$ *)

    val get_$name$_reader :
      $reader_params$
      Bi_io.node_tag -> (Bi_inbuf.t -> $type$)
      (** Return a function that reads an untagged
          biniou value of type {!type:$name$}. *)

    val read_$name$ :
      $reader_params$
      Bi_inbuf.t -> $type$
      (** Input a tagged biniou value of type {!type:$name$}. *)

    val $name$_of_string :
      $reader_params$
      ?pos:int -> string -> $type$
      (** Deserialize a biniou value of type {!type:$name$}.
          @param pos specifies the position where
                     reading starts. Default: 0. *)

  )"_code,
           {{"name", d.name},
            {"type", ox_emit::get_full_type_name(d)},
            {"writer_params", param_lines(true)},
            {"reader_params", param_lines(false)}});
}

}  // namespace

void make_ocaml_biniou_intf(bool with_create, std::string& buffer, const deref_fn& deref,
                            const std::vector<bdef>& defs) {
  code_text text;
  for (const auto& d : defs) {
    // A definition left out here gets no record creator either.
    if (!ox_emit::include_intf(d)) continue;
    // The text is reused, so without this the declarations of earlier definitions would be
    // appended to the buffer again.
    text.clear();
    make_biniou_functions_intf(text, d);
    buffer += text.view();
    // The creator is appended straight to the buffer, so it has to come after the functions of its
    // type have been copied there.
    record_creators::maybe_write_intf(with_create, deref, buffer, d);
  }
}

}  // namespace ormelgen_emit::ob_emit

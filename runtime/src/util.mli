(** Whole-value input and output for generated readers and writers (JSON and
    Biniou, over strings, channels and files), and validation results. *)

type 'a ocaml_array = 'a array
(** The array representation of a list in generated type definitions. *)

module Biniou : sig
  val from_channel :
    ?len:int -> ?shrlen:int -> (Bi_inbuf.t -> 'a) -> in_channel -> 'a
  (** Reads one value; the channel may have been read beyond it. *)

  val from_file : ?len:int -> ?shrlen:int -> (Bi_inbuf.t -> 'a) -> string -> 'a

  val to_channel :
    ?len:int -> ?shrlen:int ->
    (Bi_outbuf.t -> 'a -> unit) -> out_channel -> 'a -> unit
  (** Neither flushes nor closes the channel. *)

  val to_file :
    ?len:int -> ?shrlen:int -> (Bi_outbuf.t -> 'a -> unit) -> string -> 'a -> unit
end

module Json : sig
  val from_lexbuf :
    ?stream:bool ->
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) ->
    Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a
  (** Reads one value. Raises [Yojson.End_of_input] on blank input and, unless
      [stream] is set, [Yojson.Json_error] when anything but blanks follows. *)

  val from_string :
    ?buf:Buffer.t -> ?fname:string -> ?lnum:int ->
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) -> string -> 'a

  val from_channel :
    ?buf:Buffer.t -> ?fname:string -> ?lnum:int ->
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) -> in_channel -> 'a

  val from_file :
    ?buf:Buffer.t -> ?fname:string -> ?lnum:int ->
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) -> string -> 'a

  val stream_from_lexbuf :
    ?fin:(unit -> unit) ->
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) ->
    Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a Stream.t
  (** A lazy stream of values; [fin] runs once, at the end of the input or
      when a read fails. *)

  val stream_from_string :
    ?buf:Buffer.t -> ?fin:(unit -> unit) -> ?fname:string -> ?lnum:int ->
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) -> string -> 'a Stream.t

  val stream_from_channel :
    ?buf:Buffer.t -> ?fin:(unit -> unit) -> ?fname:string -> ?lnum:int ->
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) -> in_channel -> 'a Stream.t

  val stream_from_file :
    ?buf:Buffer.t -> ?fin:(unit -> unit) -> ?fname:string -> ?lnum:int ->
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) -> string -> 'a Stream.t
  (** The file stays open until the stream ends or fails; pulled again after
      a failure, the stream raises that failure again. *)

  val list_from_string :
    ?buf:Buffer.t -> ?fin:(unit -> unit) -> ?fname:string -> ?lnum:int ->
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) -> string -> 'a list

  val list_from_channel :
    ?buf:Buffer.t -> ?fin:(unit -> unit) -> ?fname:string -> ?lnum:int ->
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) -> in_channel -> 'a list

  val list_from_file :
    ?buf:Buffer.t -> ?fname:string -> ?lnum:int ->
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) -> string -> 'a list

  val to_string : ?len:int -> (Buffer.t -> 'a -> unit) -> 'a -> string

  val to_channel : ?len:int -> (Buffer.t -> 'a -> unit) -> out_channel -> 'a -> unit
  (** Neither flushes nor closes the channel. *)

  val to_file : ?len:int -> (Buffer.t -> 'a -> unit) -> string -> 'a -> unit

  val stream_to_string :
    ?len:int -> ?lf:string -> (Buffer.t -> 'a -> unit) -> 'a Stream.t -> string
  (** Each value is followed by [lf] (default ["\n"]). *)

  val stream_to_channel :
    ?len:int -> ?lf:string ->
    (Buffer.t -> 'a -> unit) -> out_channel -> 'a Stream.t -> unit

  val stream_to_file :
    ?len:int -> ?lf:string -> (Buffer.t -> 'a -> unit) -> string -> 'a Stream.t -> unit

  val list_to_string :
    ?len:int -> ?lf:string -> (Buffer.t -> 'a -> unit) -> 'a list -> string

  val list_to_channel :
    ?len:int -> ?lf:string -> (Buffer.t -> 'a -> unit) -> out_channel -> 'a list -> unit

  val list_to_file :
    ?len:int -> ?lf:string -> (Buffer.t -> 'a -> unit) -> string -> 'a list -> unit

  val preset_unknown_field_handler : string -> string -> unit
  (** [preset_unknown_field_handler loc name] fails with [Failure]. *)

  val unknown_field_handler : (string -> string -> unit) ref
  (** Called by strict generated readers with the location text of the record
      type and the name of a member that the record does not declare. *)
end

module Validation : sig
  type path = [ `Field of string | `Index of int ] list
  (** Innermost element first; the empty path is the root. *)

  type error = { error_path : path; error_msg : string option }

  val string_of_path : path -> string
  val error : ?msg:string -> path -> error
  val string_of_error : error -> string
end

(** JSON primitives called by the readers and writers that ormelgen writes:
    writers append compact JSON to a [Buffer.t], readers take one value from
    a yojson lexer state and a lexing buffer. *)

exception Error of string
(** A read or write error; the message is complete. *)

val error : string -> 'a
(** Raises [Error] with the message, without position. *)

val write_list : (Buffer.t -> 'a -> unit) -> Buffer.t -> 'a list -> unit
val write_array : (Buffer.t -> 'a -> unit) -> Buffer.t -> 'a array -> unit

val write_float_as_int : Buffer.t -> float -> unit
(** Rounds halves away from zero; raises [Error] for NaN and infinities. *)

val write_assoc_list :
  (Buffer.t -> 'a -> unit) ->
  (Buffer.t -> 'b -> unit) ->
  Buffer.t -> ('a * 'b) list -> unit

val write_assoc_array :
  (Buffer.t -> 'a -> unit) ->
  (Buffer.t -> 'b -> unit) ->
  Buffer.t -> ('a * 'b) array -> unit

val write_option : (Buffer.t -> 'a -> unit) -> Buffer.t -> 'a option -> unit
(** [<"None">] or [<"Some":v>]. *)

val write_std_option : (Buffer.t -> 'a -> unit) -> Buffer.t -> 'a option -> unit
(** ["None"] or [["Some",v]]. *)

val write_nullable : (Buffer.t -> 'a -> unit) -> Buffer.t -> 'a option -> unit
val write_float_prec : int -> Buffer.t -> float -> unit
val write_std_float_prec : int -> Buffer.t -> float -> unit
(** Yojson's writers of floats rounded to [int] significant digits, except that a finite value
    that rounding would make infinite is written in full. *)

val write_int8 : Buffer.t -> char -> unit
val write_int32 : Buffer.t -> int32 -> unit

val write_int64 : Buffer.t -> int64 -> unit
(** Written as a JSON string, so that no precision is lost. *)

val read_null : Yojson.Safe.lexer_state -> Lexing.lexbuf -> unit
val read_bool : Yojson.Safe.lexer_state -> Lexing.lexbuf -> bool
val read_int : Yojson.Safe.lexer_state -> Lexing.lexbuf -> int
val read_int8 : Yojson.Safe.lexer_state -> Lexing.lexbuf -> char
val read_int32 : Yojson.Safe.lexer_state -> Lexing.lexbuf -> int32
val read_int64 : Yojson.Safe.lexer_state -> Lexing.lexbuf -> int64
val read_string : Yojson.Safe.lexer_state -> Lexing.lexbuf -> string
(** Also raises [Yojson.Json_error] for a surrogate (U+D800 to U+DFFF) without its other half,
    which has no UTF-8 form. *)

val read_json : Yojson.Safe.lexer_state -> Lexing.lexbuf -> Yojson.Safe.t
(** Its strings and member names under the rule of [read_string]. *)

val read_array :
  (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) ->
  Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a array

val read_assoc_list :
  (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) ->
  (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'b) ->
  Yojson.Safe.lexer_state -> Lexing.lexbuf -> ('a * 'b) list

val read_assoc_array :
  (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) ->
  (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'b) ->
  Yojson.Safe.lexer_state -> Lexing.lexbuf -> ('a * 'b) array

val read_end : Yojson.Safe.lexer_state -> Lexing.lexbuf -> unit
(** Raises [Yojson.Json_error] when anything but blanks is left. *)

val of_string : (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) -> string -> 'a
(** Reads a whole text: one value, then nothing but blanks. *)

val read_until_field_value : Yojson.Safe.lexer_state -> Lexing.lexbuf -> unit
(** Reads the colon after a member name and the blanks around it. *)

val read_list :
  (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) ->
  Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a list

val read_number : Yojson.Safe.lexer_state -> Lexing.lexbuf -> float

val invalid_variant_tag : Yojson.Safe.lexer_state -> string -> 'a
val missing_tuple_fields : Yojson.Safe.lexer_state -> int -> int list -> 'a
val missing_field : Yojson.Safe.lexer_state -> string -> 'a

val missing_fields : Yojson.Safe.lexer_state -> int array -> string array -> 'a
(** Field [i] counts as read when bit [i mod 31] of word [i / 31] is set. *)

val write_with_adapter :
  (Yojson.Safe.t -> Yojson.Safe.t) ->
  (Buffer.t -> 'a -> unit) ->
  Buffer.t -> 'a -> unit
(** Writes through the adapter's restore function. *)

val write_std_with_adapter :
  (Yojson.Safe.t -> Yojson.Safe.t) ->
  (Buffer.t -> 'a -> unit) ->
  Buffer.t -> 'a -> unit
(** The same, writing the restored tree as standard JSON ([Yojson.Safe.write_std_json]): tuples
    and variants as arrays; raises [Yojson.Json_error] for NaN and infinities. *)

val read_with_adapter :
  (Yojson.Safe.t -> Yojson.Safe.t) ->
  (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) ->
  Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a
(** Reads through the adapter's normalize function. *)

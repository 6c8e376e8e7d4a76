(** Biniou primitives called by the readers and writers that ormelgen writes:
    tag-checking readers of the predefined types, untagged-reader selectors,
    untagged writers of options and sequences, and read errors. *)

exception Error of string
(** A read error; the message is complete. *)

val missing_fields : int array -> string array -> 'a
(** Field [i] counts as read when bit [i mod 31] of word [i / 31] is set. *)

val missing_tuple_fields : int -> int list -> 'a

val write_untagged_option :
  (Bi_outbuf.t -> 'a -> unit) -> Bi_outbuf.t -> 'a option -> unit

val write_untagged_list :
  Bi_io.node_tag -> (Bi_outbuf.t -> 'a -> unit) -> Bi_outbuf.t -> 'a list -> unit

val write_untagged_array :
  Bi_io.node_tag -> (Bi_outbuf.t -> 'a -> unit) -> Bi_outbuf.t -> 'a array -> unit

val get_list_reader :
  (Bi_io.node_tag -> Bi_inbuf.t -> 'a) -> Bi_io.node_tag -> Bi_inbuf.t -> 'a list

val get_array_reader :
  (Bi_io.node_tag -> Bi_inbuf.t -> 'a) -> Bi_io.node_tag -> Bi_inbuf.t -> 'a array

val read_list : (Bi_io.node_tag -> Bi_inbuf.t -> 'a) -> Bi_inbuf.t -> 'a list
val unsupported_variant : int -> bool -> 'a

val read_error_at : Bi_inbuf.t -> 'a
(** Reports the buffer's current read position. *)

val read_unit : Bi_inbuf.t -> unit
val read_int : Bi_inbuf.t -> int
val read_char : Bi_inbuf.t -> char
val read_bool : Bi_inbuf.t -> bool
val read_string : Bi_inbuf.t -> string
val read_float32 : Bi_inbuf.t -> float
val read_float64 : Bi_inbuf.t -> float
val read_int64 : Bi_inbuf.t -> Int64.t
val read_int32 : Bi_inbuf.t -> Int32.t
val read_array : (Bi_io.node_tag -> Bi_inbuf.t -> 'a) -> Bi_inbuf.t -> 'a array

val read_array_value : (Bi_io.node_tag -> Bi_inbuf.t -> 'a) -> Bi_inbuf.t -> 'a array
(** The content of an array, after its tag. *)

val get_unit_reader : Bi_io.node_tag -> Bi_inbuf.t -> unit
val get_char_reader : Bi_io.node_tag -> Bi_inbuf.t -> char
val get_bool_reader : Bi_io.node_tag -> Bi_inbuf.t -> bool
val get_string_reader : Bi_io.node_tag -> Bi_inbuf.t -> string
val get_float64_reader : Bi_io.node_tag -> Bi_inbuf.t -> float
val get_float32_reader : Bi_io.node_tag -> Bi_inbuf.t -> float
val get_int64_reader : Bi_io.node_tag -> Bi_inbuf.t -> Int64.t
val get_int32_reader : Bi_io.node_tag -> Bi_inbuf.t -> Int32.t
val get_int_reader : Bi_io.node_tag -> Bi_inbuf.t -> int
val read_error : unit -> 'a
val array_iter2 : ('a -> 'b -> unit) -> 'a -> 'b array -> unit

val array_init2 : int -> 'a -> (int -> 'a -> 'b) -> 'b array
(** Calls the function once per index, in increasing order. A negative
    length, which only corrupted input gives, raises [Error]. *)

val list_iter2 : ('a -> 'b -> unit) -> 'a -> 'b list -> unit

val max_empty_table_rows : int
(** The most rows that a table without columns may hold: its rows hold no
    bytes, so that a few bytes could claim billions of them. *)

val read_column_count : int -> Bi_inbuf.t -> int
(** [read_column_count row_num ib] reads the column count of a table of
    [row_num] rows; a table without columns of more than
    {!max_empty_table_rows} rows raises [Error], before any row is read. The
    generated writers never write such a table, as every record has a field. *)

val read_list_value : (Bi_io.node_tag -> Bi_inbuf.t -> 'a) -> Bi_inbuf.t -> 'a list
(** The content of an array, after its tag, as a list. *)

val skip : Bi_inbuf.t -> unit
(** Consumes one tagged value of any type. *)

val skip_untagged : Bi_io.node_tag -> Bi_inbuf.t -> unit
(** Consumes one untagged value of the given tag, such as a table cell. *)

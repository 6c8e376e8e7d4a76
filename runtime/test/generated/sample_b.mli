type row = Sample_t.row = { id : int; label : string option; score : float }
type rows = Sample_t.rows
type pair = Sample_t.pair
type color = Sample_t.color = Red | Rgb of (int * int * int)
type int_list = int list

val row_tag : Bi_io.node_tag
val write_untagged_row : Bi_outbuf.t -> row -> unit
val write_row : Bi_outbuf.t -> row -> unit
val string_of_row : ?len:int -> row -> string
val get_row_reader : Bi_io.node_tag -> (Bi_inbuf.t -> row)
val read_row : Bi_inbuf.t -> row
val row_of_string : ?pos:int -> string -> row
val rows_tag : Bi_io.node_tag
val write_untagged_rows : Bi_outbuf.t -> rows -> unit
val write_rows : Bi_outbuf.t -> rows -> unit
val get_rows_reader : Bi_io.node_tag -> (Bi_inbuf.t -> rows)
val read_rows : Bi_inbuf.t -> rows
val write_pair : Bi_outbuf.t -> pair -> unit
val read_pair : Bi_inbuf.t -> pair
val write_color : Bi_outbuf.t -> color -> unit
val read_color : Bi_inbuf.t -> color
val write_untagged_int_list : Bi_outbuf.t -> int_list -> unit
val get_int_list_reader : Bi_io.node_tag -> (Bi_inbuf.t -> int_list)
val read_int_list : Bi_inbuf.t -> int_list
val write_label_option : Bi_outbuf.t -> string option -> unit
val read_label_option : Bi_inbuf.t -> string option
type scalars = Sample_t.scalars = { u : unit; b : bool; c : char; i32 : int32; i64 : int64; f32 : float; f64 : float; s : string }
type scalars_table = Sample_t.scalars_table
type ids = Sample_t.ids

val write_untagged_scalars : Bi_outbuf.t -> scalars -> unit
val write_scalars : Bi_outbuf.t -> scalars -> unit
val read_scalars : Bi_inbuf.t -> scalars
val write_scalars_table : Bi_outbuf.t -> scalars_table -> unit
val read_scalars_table : Bi_inbuf.t -> scalars_table
val write_untagged_ids : Bi_outbuf.t -> ids -> unit
val write_ids : Bi_outbuf.t -> ids -> unit
val get_ids_reader : Bi_io.node_tag -> (Bi_inbuf.t -> ids)
val read_ids : Bi_inbuf.t -> ids

(** Decoders for the code that ormelgen -bs writes: functions from a JSON
    tree to an OCaml value, failing with [Decode_error]. *)

type json = Codec_json.t
type 'a t = json -> 'a

exception Decode_error of string

val unit : unit t
val bool : bool t
val int : int t

val char : char t
(** An integer from 0 to 255. *)

val int32 : int32 t
(** A JSON integer, or its decimal text as a JSON string. *)

val int64 : int64 t
(** A JSON integer, or its decimal text as a JSON string. *)

val float : float t
val string : string t

val enum : (string * [ `Single of 'a | `Decode of 'a t ]) list -> 'a t
(** A constructor without argument as its name, one with an argument as the
    array of its name and the argument. *)

val make : (json -> 'a) -> 'a t
val decode : 'a t -> json -> 'a
val field : string -> 'a t -> 'a t

val fieldOptional : string -> 'a t -> 'a option t
(** [None] when the member is absent or null. *)

val fieldDefault : string -> 'a -> 'a t -> 'a t
val tuple1 : 'a t -> 'a t
val tuple2 : 'a t -> 'b t -> ('a * 'b) t
val tuple3 : 'a t -> 'b t -> 'c t -> ('a * 'b * 'c) t
val tuple4 : 'a t -> 'b t -> 'c t -> 'd t -> ('a * 'b * 'c * 'd) t
val tuple5 : 'a t -> 'b t -> 'c t -> 'd t -> 'e t -> ('a * 'b * 'c * 'd * 'e) t
val tuple6 : 'a t -> 'b t -> 'c t -> 'd t -> 'e t -> 'f t -> ('a * 'b * 'c * 'd * 'e * 'f) t

val tuple7 :
  'a t -> 'b t -> 'c t -> 'd t -> 'e t -> 'f t -> 'g t -> ('a * 'b * 'c * 'd * 'e * 'f * 'g) t

val tuple8 :
  'a t -> 'b t -> 'c t -> 'd t -> 'e t -> 'f t -> 'g t -> 'h t -> ('a * 'b * 'c * 'd * 'e * 'f * 'g * 'h) t

val list : 'a t -> 'a list t
val array : 'a t -> 'a array t
val obj_list : 'a t -> (string * 'a) list t
val obj_array : 'a t -> (string * 'a) array t
val option_as_constr : 'a t -> 'a option t
val nullable : 'a t -> 'a option t
val map : ('a -> 'b) -> 'a t -> 'b t

val adapter : (json -> json) -> 'a t -> 'a t
(** Applies the adapter's normalize function before decoding. *)

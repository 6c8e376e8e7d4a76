(** Encoders for the code that ormelgen -bs writes: functions from an OCaml
    value to a JSON tree. *)

type json = Codec_json.t
type 'a t = 'a -> json

type field
(** One member of an object, or nothing for an absent optional value. *)

val unit : unit t
val bool : bool t
val int : int t
val char : char t
val int32 : int32 t
val int64 : int64 t
val float : float t
val string : string t
val make : ('a -> json) -> 'a t
val obj : field list -> json
val field : 'a t -> name:string -> 'a -> field
val field_o : 'a t -> name:string -> 'a option -> field

val constr0 : string -> json
(** The constructor's name alone, as a JSON string. *)

val constr1 : string -> 'a t -> 'a -> json
(** The two-element array of the constructor's name and its argument. *)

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

val option_as_constr : 'a t -> 'a option t
(** [None] as the string "None", [Some x] as [["Some", x]]. *)

val nullable : 'a t -> 'a option t
val contramap : ('b -> 'a) -> 'a t -> 'b t

val adapter : (json -> json) -> 'a t -> 'a t
(** Applies the adapter's restore function to the encoded tree. *)

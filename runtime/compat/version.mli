(** The version of the compatibility library. *)

val version : string

(** The version of the run-time library. *)

val version : string

(* The modules that the random schemas name (see ../ocaml/random_schemas/stubs.ml), for bsc:
   the abstract types of Ext with their codecs, and the wrapper W. Only their types matter: the
   check compiles, nothing runs them. *)

module Ext : sig
  type ext0
  type 'a ext1
  type ('a, 'b) ext2

  open Ormelgen_codec_runtime

  val read_ext0 : ext0 Decode.t
  val write_ext0 : ext0 Encode.t
  val read_ext1 : 'a Decode.t -> 'a ext1 Decode.t
  val write_ext1 : 'a Encode.t -> 'a ext1 Encode.t
  val read_ext2 : 'a Decode.t -> 'b Decode.t -> ('a, 'b) ext2 Decode.t
  val write_ext2 : 'a Encode.t -> 'b Encode.t -> ('a, 'b) ext2 Encode.t
end = struct
  type ext0 = string
  type 'a ext1 = 'a list
  type ('a, 'b) ext2 = ('a * 'b) list

  let never _ = failwith "compile check only"
  let read_ext0 = never
  let write_ext0 = never
  let read_ext1 _ = never
  let write_ext1 _ = never
  let read_ext2 _ _ = never
  let write_ext2 _ _ = never
end

module W = struct
  type t = int

  let wrap x = x
  let unwrap x = x
end

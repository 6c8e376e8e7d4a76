(* The types of the modules that the random schemas name (see
   ../../ocaml/random_schemas/stubs.ml), for bsc; their codecs are those of
   ../../ocaml/random_schemas/stubs_bs.ml. *)

module Ext : sig
  type ext0
  type 'a ext1
  type ('a, 'b) ext2
end = struct
  type ext0 = string
  type 'a ext1 = 'a list
  type ('a, 'b) ext2 = ('a * 'b) list
end

module W = struct
  type t = int

  let wrap x = x
  let unwrap x = x
end

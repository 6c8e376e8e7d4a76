(* The Biniou functions of the abstract types of Stubs.Ext, for the -b modules, which open this
   module after Stubs. Only their types matter: the check compiles, nothing runs them. *)

module Ext : sig
  type ext0 = Stubs.Ext.ext0
  type 'a ext1 = 'a Stubs.Ext.ext1
  type ('a, 'b) ext2 = ('a, 'b) Stubs.Ext.ext2
  type 'a writer = Bi_outbuf.t -> 'a -> unit
  type 'a reader = Bi_inbuf.t -> 'a

  val ext0_tag : Bi_io.node_tag
  val write_untagged_ext0 : ext0 writer
  val get_ext0_reader : Bi_io.node_tag -> ext0 reader
  val read_ext0 : ext0 reader
  val ext1_tag : Bi_io.node_tag

  val write_untagged_ext1 :
    Bi_io.node_tag -> 'a writer -> 'a writer -> 'a ext1 writer

  val get_ext1_reader :
    (Bi_io.node_tag -> 'a reader) -> 'a reader -> Bi_io.node_tag -> 'a ext1 reader

  val read_ext1 : (Bi_io.node_tag -> 'a reader) -> 'a reader -> 'a ext1 reader
  val ext2_tag : Bi_io.node_tag

  val write_untagged_ext2 :
    Bi_io.node_tag -> 'a writer -> 'a writer -> Bi_io.node_tag -> 'b writer -> 'b writer ->
    ('a, 'b) ext2 writer

  val get_ext2_reader :
    (Bi_io.node_tag -> 'a reader) -> 'a reader -> (Bi_io.node_tag -> 'b reader) -> 'b reader ->
    Bi_io.node_tag -> ('a, 'b) ext2 reader

  val read_ext2 :
    (Bi_io.node_tag -> 'a reader) -> 'a reader -> (Bi_io.node_tag -> 'b reader) -> 'b reader ->
    ('a, 'b) ext2 reader
end = struct
  type ext0 = Stubs.Ext.ext0
  type 'a ext1 = 'a Stubs.Ext.ext1
  type ('a, 'b) ext2 = ('a, 'b) Stubs.Ext.ext2
  type 'a writer = Bi_outbuf.t -> 'a -> unit
  type 'a reader = Bi_inbuf.t -> 'a

  let never _ = failwith "compile check only"
  let ext0_tag = Bi_io.string_tag
  let write_untagged_ext0 = never
  let get_ext0_reader = never
  let read_ext0 = never
  let ext1_tag = Bi_io.array_tag
  let write_untagged_ext1 _ _ _ = never
  let get_ext1_reader _ _ = never
  let read_ext1 _ _ = never
  let ext2_tag = Bi_io.array_tag
  let write_untagged_ext2 _ _ _ _ _ _ = never
  let get_ext2_reader _ _ _ _ = never
  let read_ext2 _ _ _ _ = never
end

(* The modules that the random schemas name: abstract types of Ext with their validators,
   and the wrapper W. Ext's types are abstract so that no cycle passes through them. *)

module Ext : sig
  type ext0
  type 'a ext1
  type ('a, 'b) ext2

  val validate_ext0 : Ormelgen_runtime.Util.Validation.path -> ext0 -> Ormelgen_runtime.Util.Validation.error option

  val validate_ext1 :
    (Ormelgen_runtime.Util.Validation.path -> 'a -> Ormelgen_runtime.Util.Validation.error option) ->
    Ormelgen_runtime.Util.Validation.path -> 'a ext1 -> Ormelgen_runtime.Util.Validation.error option

  val validate_ext2 :
    (Ormelgen_runtime.Util.Validation.path -> 'a -> Ormelgen_runtime.Util.Validation.error option) ->
    (Ormelgen_runtime.Util.Validation.path -> 'b -> Ormelgen_runtime.Util.Validation.error option) ->
    Ormelgen_runtime.Util.Validation.path -> ('a, 'b) ext2 -> Ormelgen_runtime.Util.Validation.error option
end = struct
  type ext0 = string
  type 'a ext1 = 'a list
  type ('a, 'b) ext2 = ('a * 'b) list

  let validate_ext0 _ _ = None
  let validate_ext1 v path l = List.find_map (v path) l

  let validate_ext2 va vb path l =
    List.find_map (fun (a, b) -> match va path a with None -> vb path b | e -> e) l
end

module W = struct
  type t = int

  let wrap x = x
  let unwrap x = x
end

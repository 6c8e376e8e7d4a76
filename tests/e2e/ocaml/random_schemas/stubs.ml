(* The modules that the random schemas name: abstract types of Ext with their validators and
   JSON writers and readers, and the wrapper W. Ext's types are abstract so that no cycle passes through them. *)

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

  val write_ext0 : Buffer.t -> ext0 -> unit
  val write_ext1 : (Buffer.t -> 'a -> unit) -> Buffer.t -> 'a ext1 -> unit
  val write_ext2 :
    (Buffer.t -> 'a -> unit) -> (Buffer.t -> 'b -> unit) -> Buffer.t -> ('a, 'b) ext2 -> unit
  val read_ext0 : Yojson.Safe.lexer_state -> Lexing.lexbuf -> ext0
  val read_ext1 :
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) ->
    Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a ext1
  val read_ext2 :
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'a) ->
    (Yojson.Safe.lexer_state -> Lexing.lexbuf -> 'b) ->
    Yojson.Safe.lexer_state -> Lexing.lexbuf -> ('a, 'b) ext2
end = struct
  type ext0 = string
  type 'a ext1 = 'a list
  type ('a, 'b) ext2 = ('a * 'b) list

  let validate_ext0 _ _ = None
  let validate_ext1 v path l = List.find_map (v path) l

  let validate_ext2 va vb path l =
    List.find_map (fun (a, b) -> match va path a with None -> vb path b | e -> e) l

  let write_ext0 = Yojson.Safe.write_string
  let write_ext1 wa = Ormelgen_runtime.Oj_run.write_list wa
  let write_ext2 wa wb = Ormelgen_runtime.Oj_run.write_list (fun ob (a, b) -> wa ob a; wb ob b)
  let read_ext0 = Ormelgen_runtime.Oj_run.read_string
  let read_ext1 ra = Ormelgen_runtime.Oj_run.read_list ra
  let read_ext2 ra rb = Ormelgen_runtime.Oj_run.read_list (fun p lb -> let a = ra p lb in (a, rb p lb))
end

module W = struct
  type t = int

  let wrap x = x
  let unwrap x = x
end

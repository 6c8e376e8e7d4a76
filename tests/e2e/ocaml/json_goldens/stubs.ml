(* The hand-written names that the JSON golden schemas refer to: an adapter pair, the module of
   an external type and the module of a wrap. *)

let normalize (x : Yojson.Safe.t) = x
let restore (x : Yojson.Safe.t) = x

module Ext = struct
  type 'a ext = 'a list

  let write_ext write_a ob x = Ormelgen_runtime.Oj_run.write_list write_a ob x
  let read_ext read_a p lb = Ormelgen_runtime.Oj_run.read_list read_a p lb
end

module Celsius = struct
  type t = Celsius of int

  let wrap i = Celsius i
  let unwrap (Celsius i) = i
end

(* The handler of -j-custom-fields: the record type's location and the member's name. *)
let on_unknown (_loc : string) (_name : string) = ()

(* The function of -j-pp: the deserializers' input text. *)
let preprocess (s : string) = s

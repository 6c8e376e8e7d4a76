(* The JSON tree of the BuckleScript build: what Js.Json.parseExn returns. *)
type t = Js.Json.t

(* What -t modules name of the JSON library of native builds, provided to a BuckleScript build:
   the type of abstract values (which -bs cannot read or write). *)
module Safe = struct
  type t = Js.Json.t
end

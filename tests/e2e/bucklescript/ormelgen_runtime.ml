(* What -t modules name of the native runtime library, provided to a BuckleScript build: the
   type of <ocaml repr="array"> lists. *)
module Util = struct
  type 'a ocaml_array = 'a array
end

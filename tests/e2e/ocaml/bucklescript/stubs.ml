(* The hand-written modules that the -bs golden schemas name: the adapters over the JSON tree
   of yojson, and the modules that both compilers share. *)

let swap_tag = function
  | `Assoc [ (k, v) ] -> `List [ `String k; v ]
  | `List [ `String k; v ] -> `Assoc [ (k, v) ]
  | j -> j

module Tag_adapter = struct
  let normalize = swap_tag
  let restore = swap_tag
end

include Stub_modules

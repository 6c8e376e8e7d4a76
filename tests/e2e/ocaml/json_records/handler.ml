(* The -j-custom-fields handler: it is given the record type's location and the member name. *)
let seen : (string * string) list ref = ref []
let on_unknown loc name = seen := (loc, name) :: !seen

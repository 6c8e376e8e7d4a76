(* Hand-written checks and wrappers that the schema's annotations name. *)

let not_point_at_origin path = function
  | `Point { Drawing_t.x = 0; y = 0 } ->
      Some (Ormelgen_runtime.Util.Validation.error ~msg:"point at origin" path)
  | _ -> None

let unit_interval path x =
  if x >= 0. && x <= 1. then None
  else Some (Ormelgen_runtime.Util.Validation.error ~msg:"not in [0, 1]" path)

let stamp x = x
let unstamp x = x

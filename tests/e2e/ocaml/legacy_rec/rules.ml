(* Hand-written checks that the schema's annotations name. *)

let positive n = n > 0

let fail msg path = Some (Ormelgen_runtime.Util.Validation.error ~msg path)
let short path s = if String.length s <= 3 then None else fail "too long" path

(* The hand-written names that the validator golden schemas refer to: checks that accept
   everything, a wrapper module W and the module E of an external type. *)

let accept _path _x : Ormelgen_runtime.Util.Validation.error option = None
let check_a = accept
let check_b = accept
let check_ext = accept
let check_l = accept
let check_named = accept
let check_nul = accept
let check_shape = accept
let check_x = accept

module W = struct
  type t = int

  let zero = 0
end

module E = struct
  type 'a ext_m = 'a list

  let validate_ext_m _validate_a = accept
end

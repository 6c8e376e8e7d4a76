(* The hand-written names that the golden schemas refer to: checks that accept everything,
   wrapper modules, and the modules of external and aliased types. *)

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

module A = struct end
module C = struct end

module B = struct
  type 'a boxed = 'a list
end

module M = struct
  type ext = string
  type 'a t = 'a list
end

module M2 = struct
  type ('a, 'b) t = 'a * 'b
end

module T = struct
  type t = string
end

module F_t = struct
  type u = float
end

module Other = struct
  type builtin_elsewhere = int
end

module Bin = struct
  type ext_biniou = bool
end

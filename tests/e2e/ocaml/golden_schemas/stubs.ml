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
  let wrap x = x
  let unwrap x = x
end

module Wr = struct
  type t = string

  let of_int = string_of_int
  let to_int = int_of_string
end

module E = struct
  type 'a ext_m = 'a list

  let validate_ext_m _validate_a = accept

  type ext = string

  let ext_tag = Bi_io.string_tag
  let write_untagged_ext = Bi_io.write_untagged_string
  let write_ext = Bi_io.write_string
  let get_ext_reader = Ormelgen_runtime.Ob_run.get_string_reader
  let read_ext = Ormelgen_runtime.Ob_run.read_string

  type 'a ext_p = 'a list

  let ext_p_tag = Bi_io.array_tag

  let write_untagged_ext_p a_tag write_untagged_a _write_a ob x =
    Ormelgen_runtime.Ob_run.write_untagged_list a_tag write_untagged_a ob x

  let write_ext_p a_tag write_untagged_a write_a ob x =
    Bi_io.write_tag ob ext_p_tag;
    write_untagged_ext_p a_tag write_untagged_a write_a ob x

  let get_ext_p_reader get_a_reader _read_a = Ormelgen_runtime.Ob_run.get_list_reader get_a_reader
  let read_ext_p get_a_reader _read_a = Ormelgen_runtime.Ob_run.read_list get_a_reader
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

(* The types that the legacy validator module of validators/elsewhere takes from here. *)
type pre = { n : int }
type 'a pre_rec = { v : 'a; next : 'a pre_rec option }
type bin_only = bool
type 'a json_only = 'a list

module J = struct
  type 'a boxed = 'a list
end

module F_v = struct
  let validate_u = accept
end

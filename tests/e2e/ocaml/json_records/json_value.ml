(* The functions of the types that recs.ormel leaves to the program: j, read and written as any
   JSON value (standard JSON, as recs_j is written with -j-std), and m, a type of this module. *)

let write_j = Yojson.Safe.write_std_json
let read_j = Ormelgen_runtime.Oj_run.read_json

type m = int

let write_m = Yojson.Safe.write_int
let read_m = Ormelgen_runtime.Oj_run.read_int

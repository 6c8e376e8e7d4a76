(* The reader and writer of contract.ormel's type any, which the program supplies: any JSON
   value, written as standard JSON as -j-std asks. *)

let write_any = Yojson.Safe.write_std_json
let read_any = Ormelgen_runtime.Oj_run.read_json

(* The reader and writer of contract.ormel's type any, which the program supplies: any JSON
   value. *)

let write_any = Yojson.Safe.write_json
let read_any = Ormelgen_runtime.Oj_run.read_json

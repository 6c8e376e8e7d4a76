(* A user's program linked through findlib against the installed
   compatibility package ormelgen alone, naming the runtime modules by the
   generator's name: a value round-trips through JSON, then the version is
   printed. *)

open Ormelgen

let () =
  let text = Util.Json.to_string (Oj_run.write_list Yojson.Safe.write_int) [ 1; 2 ] in
  if Util.Json.from_string (Oj_run.read_list Oj_run.read_int) text <> [ 1; 2 ] then exit 1;
  print_endline Version.version

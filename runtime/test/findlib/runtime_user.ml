(* A user's program linked through findlib against the installed package
   ormelgen_runtime alone, as generated code is linked: a value round-trips
   through JSON, then the library's version is printed. *)

open Ormelgen_runtime

let () =
  let text = Util.Json.to_string (Oj_run.write_list Yojson.Safe.write_int) [ 1; 2 ] in
  if Util.Json.from_string (Oj_run.read_list Oj_run.read_int) text <> [ 1; 2 ] then exit 1;
  print_endline Version.version

(* Linked through findlib against the installed packages, as a user's build
   links generated code. *)

let () =
  let text = Ormelgen_runtime.Util.Json.to_string (Ormelgen_runtime.Oj_run.write_list Yojson.Safe.write_int) [ 1; 2 ] in
  let back = Ormelgen.Util.Json.from_string (Ormelgen.Oj_run.read_list Ormelgen.Oj_run.read_int) text in
  if back <> [ 1; 2 ] || Ormelgen.Version.version <> Ormelgen_runtime.Version.version then exit 1

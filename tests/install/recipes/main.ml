(* Records made and validated by the modules that the dune rules write. *)

let () =
  let canvas = Example_v.create_canvas ~name:"c" ~shapes:[ `Empty ] () in
  print_endline
    (match Example_v.validate_canvas [] canvas with
    | None -> "valid"
    | Some e -> Ormelgen_runtime.Util.Validation.string_of_error e)

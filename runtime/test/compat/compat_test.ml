(* The compatibility library names the very modules of the runtime library. *)

let () =
  Check.table "compatibility"
    [
      ("runtime version", (fun () -> Ormelgen_runtime.Version.version), "2.9.1");
      ("compatibility version", (fun () -> Ormelgen.Version.version), "2.9.1");
      ( "same exception",
        (fun () -> try Ormelgen.Oj_run.error "x" with Ormelgen_runtime.Oj_run.Error m -> "caught " ^ m),
        "caught x" );
      ( "same handler cell",
        (fun () ->
          string_of_bool (Ormelgen.Util.Json.unknown_field_handler == Ormelgen_runtime.Util.Json.unknown_field_handler)),
        "true" );
      ( "same types",
        (fun () ->
          let e : Ormelgen_runtime.Util.Validation.error = Ormelgen.Util.Validation.error [ `Index 0 ] in
          Ormelgen_runtime.Util.Validation.string_of_error e),
        "Validation error; path = <root>[0]" );
      ("Biniou", (fun () -> string_of_int (Ormelgen.Ob_run.read_int (Bi_inbuf.from_string "\x01\x07"))), "7");
      ("adapters", (fun () -> Yojson.Safe.to_string (Ormelgen.Json_adapter.One_field.normalize (`Assoc [ ("a", `Null) ]))), {|["a",null]|});
      ("validators", (fun () -> string_of_bool (Ormelgen.Ov_run.validate_option (fun _ _ -> Some ()) [] None = None)), "true");
    ]

let () = Check.finish ()

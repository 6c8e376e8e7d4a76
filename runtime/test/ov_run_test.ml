open Ormelgen_runtime
module V = Util.Validation

(* A validator that refuses negative numbers and records every visit. *)
let visits = ref []

let non_negative path x =
  visits := x :: !visits;
  if x < 0 then Some (V.error ~msg:(string_of_int x) path) else None

let run validate () =
  visits := [];
  let result = match validate () with None -> "ok" | Some e -> V.string_of_error e in
  Printf.sprintf "%s visited %s" result (Check.ints (List.rev !visits))

let items = [ `Field "items" ]

let () =
  Check.table "validation of containers"
    [
      ("empty list", run (fun () -> Ov_run.validate_list non_negative items []), "ok visited []");
      ("valid list", run (fun () -> Ov_run.validate_list non_negative items [ 1; 2 ]), "ok visited [1; 2]");
      ( "first error only",
        run (fun () -> Ov_run.validate_list non_negative items [ 0; 1; -2; -3; 4 ]),
        "Validation error: -2; path = <root>.items[2] visited [0; 1; -2]" );
      ("empty array", run (fun () -> Ov_run.validate_array non_negative items [||]), "ok visited []");
      ( "array",
        run (fun () -> Ov_run.validate_array non_negative items [| 5; -1; -2 |]),
        "Validation error: -1; path = <root>.items[1] visited [5; -1]" );
      ("absent option", run (fun () -> Ov_run.validate_option non_negative items None), "ok visited []");
      ( "option keeps the path",
        run (fun () -> Ov_run.validate_option non_negative items (Some (-7))),
        "Validation error: -7; path = <root>.items visited [-7]" );
      ( "list of lists",
        run (fun () -> Ov_run.validate_list (Ov_run.validate_list non_negative) [] [ [ 1 ]; [ 2; -3 ] ]),
        "Validation error: -3; path = <root>[1][1] visited [1; 2; -3]" );
    ];
  let floats path x = if Float.is_nan x then Some (V.error path) else None in
  Check.table "float arrays"
    [
      ( "element by element",
        (fun () ->
          match Ov_run.validate_array floats [] [| 1.5; nan |] with
          | None -> "ok"
          | Some e -> V.string_of_error e),
        "Validation error; path = <root>[1]" );
    ]

let () = Check.finish ()

(* Runs the generated-shaped code over a few values: it must not only
   compile against the runtime library but read back what it writes. *)

let json_read reader text () = Ormelgen_runtime.Util.Json.from_string reader text

let show_t (t : Sample_t.t) =
  Printf.sprintf "%s %s %i" t.name (Option.value t.repr ~default:"-") t.count

let show_validation = function
  | None -> "valid"
  | Some e -> Ormelgen_runtime.Util.Validation.string_of_error e

let t = { Sample_t.name = "n"; repr = Some "r"; count = 0 }

let bag =
  { Sample_t.items = [ 1; 2 ]; extra = None; big = 5L; small = 'A'; ratio = 2.5 }

let () =
  Check.table "JSON"
    [
      ("record", (fun () -> Sample_j.string_of_t t), {|{"name":"n","repr":"r"}|});
      ("record back", (fun () -> show_t (Sample_j.t_of_string (Sample_j.string_of_t t))), "n r 0");
      ("record fields in any order", (fun () -> show_t (Sample_j.t_of_string {|{"count": 3, "x": [1], "name": "a"}|})), "a - 3");
      ( "missing field",
        (fun () -> show_t (Sample_j.t_of_string "{\n\"count\": 3\n}")),
        {|exception Ormelgen_runtime.Oj_run.Error("Line 3:\nMissing record field name")|} );
      ("option", (fun () -> Ormelgen_runtime.Util.Json.to_string Sample_j.write_int_option (Some 4)), {|<"Some":4>|});
      ( "option back",
        (fun () -> string_of_int (Option.get (json_read Sample_j.read_int_option {|["Some", 4]|} ()))),
        "4" );
      ( "unknown variant",
        (fun () -> ignore (json_read Sample_j.read_int_option {|"Other"|} ()); ""),
        {|exception Ormelgen_runtime.Oj_run.Error("Line 1:\nUnsupported variant \"Other\"")|} );
      ("pair with default", (fun () -> let a, b = json_read Sample_j.read_pair "[7]" () in Check.ints [ a; b ]), "[7; 0]");
      ("pair with extra cells", (fun () -> let a, b = json_read Sample_j.read_pair "(7, 8, 9)" () in Check.ints [ a; b ]), "[7; 8]");
      (* The first cell's reader meets the closing bracket. *)
      ("pair without cells", Check.json_error (fun () -> ignore (json_read Sample_j.read_pair "[]" ()); ""), "Json_error");
      ("writers composed", (fun () -> Ormelgen_runtime.Util.Json.to_string Sample_j.write_bag bag), {|{"items":[1,2],"extra":null,"big":"5","small":65,"ratio":3}|});
      ("adapter out", (fun () -> Ormelgen_runtime.Util.Json.to_string Sample_j.write_color (Sample_t.Rgb (1, 2, 3))), {|<"Rgb":(1,2,3)>|});
      ( "adapter in",
        (fun () ->
          match json_read Sample_j.read_color {|{"Rgb": [1, 2, 3]}|} () with
          | Sample_t.Rgb (r, g, b) -> Check.ints [ r; g; b ]
          | Red -> "Red"),
        "[1; 2; 3]" );
      ( "strict fields",
        (fun () -> json_read Sample_j.read_strict {|{"extra": 1}|} (); "read"),
        {|exception Failure("Found unknown JSON field extra while expecting type defined at: sample.ormel, line 9")|} );
      ("strict without members", (fun () -> json_read Sample_j.read_strict " {} " (); "read"), "read");
    ]

(* Writes a value, then reads the text back and writes it again. *)
let json_round_trip write read x () =
  let text = Ormelgen_runtime.Util.Json.to_string write x in
  let again = Ormelgen_runtime.Util.Json.to_string write (json_read read text ()) in
  if again = text then text else text ^ " then " ^ again

let () =
  Check.table "JSON of other kinds"
    [
      ("bool list", json_round_trip Sample_j.write_flags Sample_j.read_flags [ true; false ], "[true,false]");
      ("char array", json_round_trip Sample_j.write_codes Sample_j.read_codes [| '\000'; '\255' |], "[0,255]");
      ("int8 out of range", Check.json_error (fun () -> ignore (json_read Sample_j.read_codes "[256]" ()); ""), "Json_error");
      ("object as list", json_round_trip Sample_j.write_sizes Sample_j.read_sizes [ ("a", -1l); ("a", 2l) ], {|{"a":-1,"a":2}|});
      ( "object as array",
        json_round_trip Sample_j.write_stamps Sample_j.read_stamps [| ("t", Int64.max_int); ("u", 0L) |],
        {|{"t":"9223372036854775807","u":"0"}|} );
      ("unit", json_round_trip Sample_j.write_nothing Sample_j.read_nothing (), "null");
      ("abstract", json_round_trip Sample_j.write_any Sample_j.read_any (`List [ `Int 1; `Null ]), "[1,null]");
      ("float as int", json_round_trip Sample_j.write_mean Sample_j.read_mean 2.5, "3");
      ("std option none", (fun () -> Ormelgen_runtime.Util.Json.to_string Sample_j.write_std_any_option None), {|"None"|});
      ( "std option some",
        (fun () -> Ormelgen_runtime.Util.Json.to_string Sample_j.write_std_any_option (Some (`Bool true))),
        {|["Some",true]|} );
    ]

let row i = { Sample_t.id = i; label = (if i = 1 then Some "one" else None); score = float i }
let show_row (r : Sample_t.row) = Printf.sprintf "%i:%s:%g" r.id (Option.value r.label ~default:"-") r.score
let show_rows rows = String.concat " " (List.map show_row rows)

let from_biniou read data () = read (Bi_inbuf.from_string data)

(* A table with an extra column before the known ones: its cells are
   skipped in every row. *)
let table_with_extra_column =
  Bi_io.string_of_tree
    (`Table
      (Some
         ( [| (None, 99, 25); (None, Bi_io.hash_name "id", 17); (None, Bi_io.hash_name "score", 12) |],
           [|
             [| `Table (Some ([| (None, 1, 18) |], [| [| `String "x" |] |])); `Svint 4; `Float64 0.5 |];
             [| `Table None; `Svint 5; `Float64 1.5 |];
           |] )))

let () =
  Check.table "Biniou"
    [
      ("record back", (fun () -> show_row (Sample_b.row_of_string (Sample_b.string_of_row (row 1)))), "1:one:1");
      ("record without optional field", (fun () -> show_row (Sample_b.row_of_string (Sample_b.string_of_row (row 2)))), "2:-:2");
      ( "missing fields",
        (fun () -> show_row (Sample_b.row_of_string (Bi_io.string_of_tree (`Record [| (None, 5, `Unit) |])))),
        {|exception Ormelgen_runtime.Ob_run.Error("Missing record fields id, score")|} );
      ("table back", (fun () -> show_rows (from_biniou Sample_b.read_rows (Check.biniou Sample_b.write_rows [ row 1; row 2; row 3 ]) ())), "1:one:1 2:-:2 3:-:3");
      ("empty table", (fun () -> show_rows (from_biniou Sample_b.read_rows (Check.biniou Sample_b.write_rows []) ())), "");
      ("table with an extra column", (fun () -> show_rows (from_biniou Sample_b.read_rows table_with_extra_column ())), "4:-:0.5 5:-:1.5");
      ( "table without a required column",
        (fun () ->
          show_rows
            (from_biniou Sample_b.read_rows
               (Bi_io.string_of_tree (`Table (Some ([| (None, Bi_io.hash_name "id", 17) |], [| [| `Svint 1 |] |]))))
               ())),
        {|exception Ormelgen_runtime.Ob_run.Error("Missing record field score")|} );
      ( "array where a table may be",
        (fun () ->
          let ob = Bi_outbuf.create 16 in
          Bi_io.write_tag ob Bi_io.array_tag;
          Ormelgen_runtime.Ob_run.write_untagged_list Sample_b.row_tag Sample_b.write_untagged_row ob [ row 7 ];
          show_rows (from_biniou Sample_b.read_rows (Bi_outbuf.contents ob) ())),
        "7:-:7" );
      ("pair", (fun () -> let a, b = from_biniou Sample_b.read_pair (Check.biniou Sample_b.write_pair (1, 2)) () in Check.ints [ a; b ]), "[1; 2]");
      ( "short pair",
        (fun () -> let a, b = from_biniou Sample_b.read_pair (Bi_io.string_of_tree (`Tuple [| `Svint 3 |])) () in Check.ints [ a; b ]),
        "[3; 0]" );
      ( "long pair",
        (fun () ->
          let a, b =
            from_biniou Sample_b.read_pair
              (Bi_io.string_of_tree (`Tuple [| `Svint 3; `Svint 4; `Table (Some ([| (None, 1, 24) |], [| [| `Unit |] |])) |]))
              ()
          in
          Check.ints [ a; b ]),
        "[3; 4]" );
      ( "empty pair",
        (fun () -> ignore (from_biniou Sample_b.read_pair (Bi_io.string_of_tree (`Tuple [||])) ()); ""),
        {|exception Ormelgen_runtime.Ob_run.Error("Missing tuple field 0")|} );
      ( "variant",
        (fun () ->
          match from_biniou Sample_b.read_color (Check.biniou Sample_b.write_color (Sample_t.Rgb (1, 2, 3))) () with
          | Rgb (r, g, b) -> Check.ints [ r; g; b ]
          | Red -> "Red"),
        "[1; 2; 3]" );
      ( "unknown variant",
        (fun () -> ignore (from_biniou Sample_b.read_color (Bi_io.string_of_tree (`Variant (None, 3, None))) ()); ""),
        {|exception Ormelgen_runtime.Ob_run.Error("Unsupported variant (hash=3, arg=false)")|} );
      ( "untagged list",
        (fun () -> Check.ints (from_biniou (Sample_b.get_int_list_reader 19) (Check.biniou Sample_b.write_untagged_int_list [ 4; 5 ]) ())),
        "[4; 5]" );
      ( "tagged list",
        (fun () ->
          let data = Check.biniou (fun ob l -> Bi_io.write_tag ob Bi_io.array_tag; Sample_b.write_untagged_int_list ob l) [ 6; 7 ] in
          Check.ints (from_biniou Sample_b.read_int_list data ())),
        "[6; 7]" );
      ( "option",
        (fun () -> Option.get (from_biniou Sample_b.read_label_option (Check.biniou Sample_b.write_label_option (Some "s")) ())),
        "s" );
    ]

let scalars i =
  { Sample_t.u = (); b = i mod 2 = 0; c = Char.chr (65 + i); i32 = Int32.of_int (-i); i64 = Int64.of_int (i * 1000);
    f32 = 0.5 *. float i; f64 = -0.25 *. float i; s = String.make i 's' }

let show_scalars (x : Sample_t.scalars) =
  Printf.sprintf "%b %c %ld %Ld %g %g %s" x.b x.c x.i32 x.i64 x.f32 x.f64 x.s

let show_array a = Check.ints (Array.to_list a)
let show_table a = String.concat " | " (Array.to_list (Array.map show_scalars a))

let () =
  let table rows () = show_table (from_biniou Sample_b.read_scalars_table (Check.biniou Sample_b.write_scalars_table rows) ()) in
  Check.table "Biniou scalars"
    [
      ("record", (fun () -> show_scalars (from_biniou Sample_b.read_scalars (Check.biniou Sample_b.write_scalars (scalars 3)) ())), "false D -3 3000 1.5 -0.75 sss");
      ("table", table [| scalars 1; scalars 2 |], "false B -1 1000 0.5 -0.25 s | true C -2 2000 1 -0.5 ss");
      ("empty table", table [||], "");
      ( "array where a table may be",
        (fun () ->
          let ob = Bi_outbuf.create 16 in
          Bi_io.write_tag ob Bi_io.array_tag;
          Ormelgen_runtime.Ob_run.write_untagged_array Bi_io.record_tag Sample_b.write_untagged_scalars ob [| scalars 4 |];
          show_table (from_biniou Sample_b.read_scalars_table (Bi_outbuf.contents ob) ())),
        "true E -4 4000 2 -1 ssss" );
      ( "column of the wrong tag",
        (fun () ->
          let cell = Bi_io.string_of_tree (`Table (Some ([| (None, Bi_io.hash_name "u", 18) |], [| [| `String "x" |] |]))) in
          show_table (from_biniou Sample_b.read_scalars_table cell ())),
        {|exception Ormelgen_runtime.Ob_run.Error("Found wrong tag 18 for unit")|} );
      ( "table without most columns",
        (fun () ->
          let cells = Bi_io.string_of_tree (`Table (Some ([| (None, Bi_io.hash_name "b", 0) |], [| [| `Bool true |] |]))) in
          show_table (from_biniou Sample_b.read_scalars_table cells ())),
        {|exception Ormelgen_runtime.Ob_run.Error("Missing record fields u, c, i32, i64, f32, f64, s")|} );
      ( "int array",
        (fun () -> show_array (from_biniou Sample_b.read_ids (Check.biniou Sample_b.write_ids [| 3; -1 |]) ())),
        "[3; -1]" );
      ( "int array, untagged",
        (fun () -> show_array (from_biniou (Sample_b.get_ids_reader 19) (Check.biniou Sample_b.write_untagged_ids [| 5 |]) ())),
        "[5]" );
      ( "int array selector refuses a tuple",
        (fun () -> let _reader : Bi_inbuf.t -> _ = Sample_b.get_ids_reader 20 in ""),
        {|exception Ormelgen_runtime.Ob_run.Error("Found wrong tag 20 for array")|} );
    ]

let () =
  Check.table "validators"
    [
      ("valid", (fun () -> show_validation (Sample_v.validate_pos [] { x = 1 })), "valid");
      ( "record field",
        (fun () -> show_validation (Sample_v.validate_shape [] (`Point { x = -1 }))),
        "Validation error: Failed check by (fun x -> x >= 0); path = <root>.x" );
      ( "list element",
        (fun () -> show_validation (Sample_v.validate_pos_list [ `Field "points" ] [ { x = 0 }; { x = -2 } ])),
        "Validation error: Failed check by (fun x -> x >= 0); path = <root>.points[1].x" );
      ( "guarded list",
        (fun () -> show_validation (Sample_v.validate_guarded_list [] [ { x = 0 }; { x = 0 }; { x = 0 }; { x = 0 } ])),
        "Validation error: too long; path = <root>" );
      ( "pair",
        (fun () -> show_validation (Sample_v.validate_pair Sample_v.validate_pos Sample_v.validate_pos [] ({ x = 1 }, { x = -1 }))),
        "Validation error: Failed check by (fun x -> x >= 0); path = <root>[1].x" );
      ("list field", (fun () -> show_validation (Sample_v.validate_bag [] bag)), "valid");
      ("option field", (fun () -> show_validation (Sample_v.validate_bag [] { bag with extra = Some 0 })), "Validation error; path = <root>.extra");
      ("array element", (fun () -> show_validation (Sample_v.validate_ids [ `Field "ids" ] [| 1; 0; 0 |])), "Validation error; path = <root>.ids[1]");
    ]

let () = Check.finish ()

(* Round trips, exact bytes, and reading data that other versions of the schema wrote or that
   is malformed, through the Biniou module that ormelgen writes for data.ormel. *)
open Data_t
module B = Data_b

let hex s = String.concat " " (List.init (String.length s) (fun i -> Printf.sprintf "%02x" (Char.code s.[i])))
let report name ok = Printf.printf "%s: %s\n" name (if ok then "ok" else "FAILED")

let outcome f =
  match f () with
  | _ -> "read without error"
  | exception Ormelgen_runtime.Ob_run.Error msg -> "Error: " ^ msg
  | exception Bi_inbuf.End_of_input -> "End_of_input"
  | exception Bi_util.Error msg -> "Bi_util.Error: " ^ msg

let roundtrip name write read x = report ("round trip " ^ name) (read (write x) = x)

(* Every proper prefix of a stored value fails with a read error of the runtime or of the
   Biniou library, never with another exception. *)
let truncations name read s =
  let ok = ref true in
  for n = 0 to String.length s - 1 do
    match outcome (fun () -> read (String.sub s 0 n)) with
    | "read without error" -> ok := false
    | _ -> ()
  done;
  report (Printf.sprintf "every prefix of %s (%i bytes) fails" name (String.length s)) !ok

let h = Bi_io.hash_name
let tree t = Bi_io.string_of_tree t

let scalars =
  { u = (); b = true; s = "h\xe9llo"; i = -123456789; iu = 300; i8 = 255; i16 = 65535;
    c = '\255'; i32 = Int32.min_int; i64 = Int64.max_int; f32 = 1.5; f64 = -0.1 }

let () =
  roundtrip "scalars" B.string_of_scalars B.scalars_of_string scalars;
  roundtrip "scalars, other ints" B.string_of_scalars B.scalars_of_string
    { scalars with i = max_int; iu = 0; i8 = 0; i16 = 0; i32 = 0l; i64 = Int64.min_int };
  List.iter (roundtrip "shape" B.string_of_shape B.shape_of_string)
    [ `Circle 2.5; `Rect (1., -1.); `Empty ];
  List.iter (roundtrip "classic" B.string_of_classic B.classic_of_string)
    [ One; Two (-3); Renamed "x" ];
  roundtrip "tuple" B.string_of_tuple B.tuple_of_string (1, "a", 2.);
  List.iter (roundtrip "opt" B.string_of_opt B.opt_of_string) [ None; Some 0; Some (-1) ];
  List.iter (roundtrip "nul" B.string_of_nul B.nul_of_string) [ None; Some "" ];
  List.iter (roundtrip "nulls" B.string_of_nulls B.nulls_of_string)
    [ { un = Some (); nn = Some None; uno = Some (Some ()) };
      { un = None; nn = None; uno = Some None } ];
  List.iter (roundtrip "unit_n" B.string_of_unit_n B.unit_n_of_string) [ None; Some () ];
  roundtrip "wrapped" B.string_of_wrapped B.wrapped_of_string "42";
  List.iter (roundtrip "arr" B.string_of_arr B.arr_of_string) [ [||]; [| 1; 2; 3 |] ];
  List.iter (roundtrip "strings" B.string_of_strings B.strings_of_string) [ []; [ "a"; "b" ] ];
  List.iter (roundtrip "point" B.string_of_point B.point_of_string)
    [ { x = 1; label = None; weight = 7; tags = [] };
      { x = 2; label = Some "p"; weight = 0; tags = [ "t" ] } ];
  roundtrip "shapes" B.string_of_shapes B.shapes_of_string [ `Empty; `Circle 1. ];
  roundtrip "int_tree" B.string_of_int_tree B.int_tree_of_string
    (`Node (`Leaf 1, `Node (`Leaf 2, `Leaf 3)))

(* The bytes of small values, as the Biniou library reads them back. *)
let () =
  let show name s = Printf.printf "%s: %s\n  %s\n" name (hex s) (Bi_io.view s) in
  show "opt Some 3" (B.string_of_opt (Some 3));
  show "opt None" (B.string_of_opt None);
  show "wrapped \"5\"" (B.string_of_wrapped "5");
  show "arr [|1; 2|]" (B.string_of_arr [| 1; 2 |]);
  show "arr [||]" (B.string_of_arr [||]);
  show "shape `Circle 1." (B.string_of_shape (`Circle 1.));
  show "classic One" (B.string_of_classic One);
  show "tuple (1, \"a\", 0.5)" (B.string_of_tuple (1, "a", 0.5));
  let unhash = Bi_io.make_unhash [ "x"; "label"; "weight"; "tags" ] in
  let p = B.string_of_point { x = 1; label = Some "l"; weight = 7; tags = [] } in
  Printf.printf "point, defaults left out: %s\n  %s\n" (hex p) (Bi_io.view ~unhash p);
  let small =
    B.string_of_scalars
      { scalars with s = "s"; i = -1; iu = 1; i8 = 1; i16 = 1; c = 'c'; i32 = 1l; i64 = 1L;
        f32 = 0.; f64 = 0. }
  in
  Printf.printf "scalars: %s\n" (hex small);
  report "scalars as the tree reader sees them"
    (Bi_io.tree_of_string small
    = `Record
        [| (None, h "u", `Unit); (None, h "b", `Bool true); (None, h "s", `String "s");
           (None, h "i", `Svint (-1)); (None, h "iu", `Uvint 1); (None, h "i8", `Int8 '\001');
           (None, h "i16", `Int16 1); (None, h "c", `Int8 'c'); (None, h "i32", `Int32 1l);
           (None, h "i64", `Int64 1L); (None, h "f32", `Float32 0.); (None, h "f64", `Float64 0.) |])

(* Records written by other versions of the schema. *)
let () =
  let table =
    `Table (Some ([| (None, h "k", Bi_io.svint_tag) |], [| [| `Svint 1 |]; [| `Svint 2 |] |]))
  in
  let read t = B.point_of_string (tree t) in
  report "reordered fields, absent ones get their defaults"
    (read (`Record [| (None, h "tags", `Array (Some (Bi_io.string_tag, [| `String "z" |])));
                      (None, h "x", `Svint 5) |])
    = { x = 5; label = None; weight = 7; tags = [ "z" ] });
  report "unknown fields are skipped, a non-empty table among them"
    (read (`Record [| (None, h "extra", table); (None, h "x", `Svint 5);
                      (None, h "more", `Tuple [| `Unit; `String "s" |]);
                      (None, h "label", `String "l") |])
    = { x = 5; label = Some "l"; weight = 7; tags = [] });
  report "a field stored twice keeps its last value"
    (read (`Record [| (None, h "x", `Svint 1); (None, h "x", `Svint 2) |]) |> fun p -> p.x = 2);
  Printf.printf "missing required field: %s\n"
    (outcome (fun () -> read (`Record [| (None, h "label", `String "l") |])));
  Printf.printf "field of the wrong type: %s\n"
    (outcome (fun () -> read (`Record [| (None, h "x", `String "1") |])))

(* Tuples with fewer or more cells, variants that do not match, wrong tags. *)
let () =
  let tuple cells = B.tuple_of_string (tree (`Tuple cells)) in
  report "a short tuple takes the default of its last cell"
    (tuple [| `Svint 1; `String "a" |] = (1, "a", 1.5));
  report "extra cells are skipped"
    (tuple [| `Svint 1; `String "a"; `Float64 2.; `Record [| (None, h "r", `Unit) |]; `Unit |] = (1, "a", 2.));
  Printf.printf "one cell: %s\n" (outcome (fun () -> tuple [| `Svint 1 |]));
  let shape v = outcome (fun () -> B.shape_of_string (tree (`Variant v))) in
  Printf.printf "unknown variant: %s\n" (shape (None, h "Square", None));
  Printf.printf "payload missing: %s\n" (shape (None, h "Circle", None));
  Printf.printf "payload unexpected: %s\n" (shape (None, h "Empty", Some `Unit));
  Printf.printf "renamed constructor read by its schema name: %s\n"
    (if B.classic_of_string (tree (`Variant (None, h "Named", Some (`String "n")))) = Renamed "n"
     then "ok" else "FAILED");
  Printf.printf "record tag expected, string found: %s\n"
    (outcome (fun () -> B.point_of_string (tree (`String "x"))));
  Printf.printf "int expected, float found: %s\n"
    (outcome (fun () -> B.opt_of_string "\022\128\012\000\000\000\000\000\000\000\000"));
  Printf.printf "option byte neither 0 nor 0x80: %s\n"
    (outcome (fun () -> B.opt_of_string "\022\001"));
  Printf.printf "array of strings read as ints: %s\n"
    (outcome (fun () -> B.arr_of_string (tree (`Array (Some (Bi_io.string_tag, [| `String "1" |]))))));
  Printf.printf "string of an int tree read as a shape: %s\n"
    (outcome (fun () -> B.shape_of_string (B.string_of_int_tree (`Leaf 1))))

let () =
  truncations "scalars" B.scalars_of_string (B.string_of_scalars scalars);
  truncations "point" B.point_of_string
    (B.string_of_point { x = 1; label = Some "l"; weight = 1; tags = [ "a"; "b" ] });
  truncations "shapes" B.shapes_of_string (B.string_of_shapes [ `Rect (1., 2.); `Empty ]);
  truncations "tuple" B.tuple_of_string (B.string_of_tuple (1, "abc", 2.));
  truncations "int_tree" B.int_tree_of_string (B.string_of_int_tree (`Node (`Leaf 1, `Leaf 2)))

(* Lists of records stored as tables. *)
let () =
  let r1 = { id = 1; name = Some "one"; score = 0. } and r2 = { id = 2; name = None; score = 2.5 } in
  List.iter (roundtrip "rows" B.string_of_rows B.rows_of_string) [ []; [ r1 ]; [ r1; r2 ] ];
  List.iter (roundtrip "row_array" B.string_of_row_array B.row_array_of_string) [ [||]; [| r2; r1 |] ];
  let same : same_labels = { id = 3; name = None; score = 1. } in
  roundtrip "same_labels" B.string_of_same_labels B.same_labels_of_string same;
  let unhash = Bi_io.make_unhash [ "id"; "name"; "score" ] in
  let t = B.string_of_rows [ r1; r2 ] in
  Printf.printf "rows [r1; r2]: %s\n  %s\n" (hex t) (Bi_io.view ~unhash t);
  Printf.printf "rows []: %s\n" (hex (B.string_of_rows []));
  let table columns rows = tree (`Table (Some (columns, rows))) in
  report "reordered and unknown columns"
    (B.rows_of_string
       (table
          [| (None, h "score", Bi_io.float64_tag); (None, h "extra", Bi_io.record_tag);
             (None, h "id", Bi_io.svint_tag); (None, h "more", Bi_io.array_tag) |]
          [| [| `Float64 1.; `Record [| (None, h "r", `String "x") |]; `Svint 7;
                `Array (Some (Bi_io.string_tag, [| `String "a"; `String "b" |])) |];
             [| `Float64 2.; `Record [||]; `Svint 8; `Array None |] |])
    = [ { id = 7; name = None; score = 1. }; { id = 8; name = None; score = 2. } ]);
  Printf.printf "missing required column: %s\n"
    (outcome (fun () ->
         B.rows_of_string (table [| (None, h "score", Bi_io.float64_tag) |] [| [| `Float64 1. |] |])));
  report "empty table" (B.rows_of_string (tree (`Table None)) = []);
  report "an array read by a table reader"
    (B.rows_of_string (B.string_of_row_list [ r1; r2 ]) = [ r1; r2 ]
    && B.row_array_of_string (B.string_of_row_list [ r2 ]) = [| r2 |]);
  Printf.printf "a table read by an array reader: %s\n"
    (outcome (fun () -> B.row_list_of_string (B.string_of_rows [ r1 ])));
  (* 2^40 rows claimed in a few bytes: the read fails at the end of the input, having made
     only the rows that the input holds. *)
  let ob = Bi_outbuf.create 16 in
  Bi_io.write_tag ob Bi_io.table_tag;
  Bi_vint.write_uvint ob (1 lsl 40);
  Bi_vint.write_uvint ob 1;
  Bi_io.write_hashtag ob (h "id") true;
  Bi_io.write_tag ob Bi_io.svint_tag;
  Bi_io.write_untagged_svint ob 1;
  let claim = Bi_outbuf.contents ob in
  let before = Gc.allocated_bytes () in
  let result = outcome (fun () -> B.rows_of_string claim) in
  let allocated = Gc.allocated_bytes () -. before in
  Printf.printf "2^40 rows claimed in %i bytes: %s, under 1 MB allocated: %b\n"
    (String.length claim) result (allocated < 1e6);
  truncations "rows" B.rows_of_string t

(* Rows without columns hold no bytes: a table of them is read up to a bounded row count, and
   7 bytes claiming 2^32 - 1 such rows are refused before any row is read. *)
let () =
  let empty_rows n =
    let ob = Bi_outbuf.create 16 in
    Bi_io.write_tag ob Bi_io.table_tag;
    Bi_vint.write_uvint ob n;
    Bi_vint.write_uvint ob 0;
    Bi_outbuf.contents ob
  in
  let limit = Ormelgen_runtime.Ob_run.max_empty_table_rows in
  report "rows without columns up to the limit"
    (B.roptl_of_string (empty_rows limit) = List.init limit (fun _ -> { Data_t.a = None; b = false }));
  Printf.printf "one row more: %s\n" (outcome (fun () -> B.roptl_of_string (empty_rows (limit + 1))));
  let claim = "\x19\xff\xff\xff\xff\x0f\x00" in
  let start = Sys.time () in
  let result = outcome (fun () -> B.roptl_of_string claim) in
  Printf.printf "2^32 - 1 rows without columns in %i bytes: %s, at once: %b\n"
    (String.length claim) result (Sys.time () -. start < 0.1);
  roundtrip "roptl" B.string_of_roptl B.roptl_of_string [ { Data_t.a = Some 1; b = true }; { Data_t.a = None; b = false } ]

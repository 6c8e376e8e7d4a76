open Ormelgen_runtime

let tree t = Check.biniou Bi_io.write_tree t

let hex s =
  String.concat " " (List.map (fun c -> Printf.sprintf "%02x" (Char.code c)) (List.of_seq (String.to_seq s)))

let read reader show data () = show (reader (Bi_inbuf.from_string data))
let error msg = Printf.sprintf "exception Ormelgen_runtime.Ob_run.Error(%S)" msg

(* Selection alone, without reading. *)
let selected select () =
  let _reader : Bi_inbuf.t -> _ = select () in
  "selected"

let () =
  let int = read Ob_run.read_int string_of_int in
  Check.table "scalar readers"
    [
      ("int8", int (tree (`Int8 '\xfe')), "254");
      ("int16", int (tree (`Int16 513)), "513");
      ("uvint", int (tree (`Uvint 300)), "300");
      ("svint", int (tree (`Svint (-300))), "-300");
      ("int refuses float64", int (tree (`Float64 1.)), error "Read error (1)");
      ("unit", read Ob_run.read_unit (fun () -> "()") (tree `Unit), "()");
      ("bool", read Ob_run.read_bool string_of_bool (tree (`Bool true)), "true");
      ("char", read Ob_run.read_char (String.make 1) (tree (`Int8 'x')), "x");
      ("int32", read Ob_run.read_int32 Int32.to_string (tree (`Int32 Int32.min_int)), "-2147483648");
      ("int64", read Ob_run.read_int64 Int64.to_string (tree (`Int64 Int64.max_int)), "9223372036854775807");
      ("float32", read Ob_run.read_float32 string_of_float (tree (`Float32 0.5)), "0.5");
      ("float64", read Ob_run.read_float64 string_of_float (tree (`Float64 (-1.25))), "-1.25");
      ("string", read Ob_run.read_string Fun.id (tree (`String "abc")), "abc");
      ("long string", read Ob_run.read_string (fun s -> string_of_int (String.length s)) (tree (`String (String.make 10_000 'a'))), "10000");
      ("claim of a 2^40-byte string", read Ob_run.read_string Fun.id "\x12\x80\x80\x80\x80\x80\x20", "exception Bi_inbuf.End_of_input");
      ("string longer than any", read Ob_run.read_string Fun.id "\x12\xff\xff\xff\xff\xff\xff\xff\xff\x3f", error "Read error (10)");
      ("string refuses int8", read Ob_run.read_string Fun.id (tree (`Int8 'a')), error "Read error (1)");
      ("truncated int32", read Ob_run.read_int32 Int32.to_string "\x03\x00", "exception Bi_inbuf.End_of_input");
      ("empty input", read Ob_run.read_int string_of_int "", "exception Bi_inbuf.End_of_input");
    ]

(* Strings read through a channel buffer of 16 bytes: a string that the buffer
   holds whole, one that spans refills, and one cut short by the end of the
   input. *)
let () =
  let through_channel reader show data () =
    let path = Filename.temp_file "ob_run_test" ".bin" in
    let oc = open_out_bin path in
    output_string oc data;
    close_out oc;
    let ic = open_in_bin path in
    Fun.protect ~finally:(fun () -> close_in ic; Sys.remove path) (fun () ->
        show (reader (Bi_inbuf.from_channel ~len:16 ic)))
  in
  let strings l = tree (`Array (Some (Bi_io.string_tag, Array.of_list (List.map (fun s -> `String s) l)))) in
  let lengths l = String.concat " " (List.map (fun s -> string_of_int (String.length s)) l) in
  let long = String.init 40 (fun i -> Char.chr (65 + (i mod 26))) in
  Check.table "strings over a channel"
    [
      ("short", through_channel Ob_run.read_string Fun.id (tree (`String "abc")), "abc");
      ("across refills", through_channel Ob_run.read_string Fun.id (tree (`String long)), long);
      ( "list of short and long",
        through_channel (Ob_run.read_list Ob_run.get_string_reader) lengths (strings [ "ab"; long; "c"; long; "" ]),
        "2 40 1 40 0" );
      ( "truncated",
        through_channel Ob_run.read_string Fun.id (String.sub (tree (`String long)) 0 30),
        "exception Bi_inbuf.End_of_input" );
    ]

let () =
  let select get show tag data () = show (get tag (Bi_inbuf.from_string data)) in
  Check.table "untagged selectors"
    [
      ("int from int16", select Ob_run.get_int_reader string_of_int 2 "\xff\xfe", "65534");
      ("int from uvint", select Ob_run.get_int_reader string_of_int 16 "\x05", "5");
      ("char from int16", select Ob_run.get_char_reader (String.make 1) 2 "", error "Found wrong tag 2 for char");
      ("unit", select Ob_run.get_unit_reader (fun () -> "()") 0 "", error "Found wrong tag 0 for unit");
      ("bool", select Ob_run.get_bool_reader string_of_bool 0 "\x00", "false");
      ("string", select Ob_run.get_string_reader Fun.id 18 "\x02hi", "hi");
      ("float64", select Ob_run.get_float64_reader string_of_float 11 "", error "Found wrong tag 11 for float64");
      ("float32", select Ob_run.get_float32_reader string_of_float 12 "", error "Found wrong tag 12 for float32");
      ("int32", select Ob_run.get_int32_reader Int32.to_string 4 "", error "Found wrong tag 4 for int32");
      ("int64", select Ob_run.get_int64_reader Int64.to_string 3 "", error "Found wrong tag 3 for int64");
      ("unknown tag", selected (fun () -> Ob_run.get_int_reader 99), error "Found wrong tag 99 for int");
    ]

let svint = Bi_io.write_untagged_svint

let () =
  Check.table "untagged writers"
    [
      ("none", (fun () -> hex (Check.biniou (Ob_run.write_untagged_option svint) None)), "00");
      ("some", (fun () -> hex (Check.biniou (Ob_run.write_untagged_option Bi_io.write_svint) (Some 1))), "80 11 02");
      ("empty array", (fun () -> hex (Check.biniou (Ob_run.write_untagged_array Bi_io.svint_tag svint) [||])), "00");
      ("array", (fun () -> hex (Check.biniou (Ob_run.write_untagged_array Bi_io.svint_tag svint) [| 1; -1 |])), "02 11 02 01");
      ("empty list", (fun () -> hex (Check.biniou (Ob_run.write_untagged_list Bi_io.svint_tag svint) [])), "00");
      ("list", (fun () -> hex (Check.biniou (Ob_run.write_untagged_list Bi_io.string_tag Bi_io.write_untagged_string) [ "a" ])), "01 12 01 61");
    ]

(* Arrays as the generated writers write them: the array tag, then the
   untagged array. *)
let tagged_array write_elem tag a =
  Check.biniou
    (fun ob a ->
      Bi_io.write_tag ob Bi_io.array_tag;
      Ob_run.write_untagged_array tag write_elem ob a)
    a

let ints_array = tagged_array svint Bi_io.svint_tag [| 3; 1; 2 |]
let show_array a = Check.ints (Array.to_list a)

let () =
  let strings = tagged_array Bi_io.write_untagged_string Bi_io.string_tag [| "x"; "y" |] in
  let untagged data = String.sub data 1 (String.length data - 1) in
  let consumed reader data () =
    let ib = Bi_inbuf.from_string data in
    ignore (reader ib);
    string_of_int ib.i_pos
  in
  Check.table "arrays and lists"
    [
      ("array", read (Ob_run.read_array Ob_run.get_int_reader) show_array ints_array, "[3; 1; 2]");
      ("list", read (Ob_run.read_list Ob_run.get_int_reader) Check.ints ints_array, "[3; 1; 2]");
      ("array value", read (Ob_run.read_array_value Ob_run.get_int_reader) show_array (untagged ints_array), "[3; 1; 2]");
      ("list value", read (Ob_run.read_list_value Ob_run.get_int_reader) Check.ints (untagged ints_array), "[3; 1; 2]");
      ("empty array value consumes one byte", consumed (Ob_run.read_array_value Ob_run.get_int_reader) "\x00\x00", "1");
      ( "array selector",
        read (Ob_run.get_array_reader Ob_run.get_int_reader 19) show_array (untagged ints_array),
        "[3; 1; 2]" );
      ("list selector", read (Ob_run.get_list_reader Ob_run.get_int_reader 19) Check.ints (untagged ints_array), "[3; 1; 2]");
      ("list selector refuses a table", selected (fun () -> Ob_run.get_list_reader Ob_run.get_int_reader 25), error "Found wrong tag 25 for list");
      ("array selector refuses a string", selected (fun () -> Ob_run.get_array_reader Ob_run.get_int_reader 18), error "Found wrong tag 18 for array");
      ("read_array refuses a tuple", read (Ob_run.read_array Ob_run.get_int_reader) show_array (tree (`Tuple [||])), error "Read error (1)");
      ("wrong element tag", read (Ob_run.read_list Ob_run.get_int_reader) Check.ints strings, error "Found wrong tag 18 for int");
      ("nested", read (Ob_run.read_list (Ob_run.get_list_reader Ob_run.get_string_reader)) (fun l -> String.concat "," (List.concat l))
          (tree (`Array (Some (19, [| `Array (Some (18, [| `String "a"; `String "b" |])); `Array None |])))), "a,b");
      ("truncated array", read (Ob_run.read_list Ob_run.get_int_reader) Check.ints (String.sub ints_array 0 4),
        {|exception Bi_util.Error("Unterminated vint or vint exceeding range of OCaml ints")|} );
      ( "longer than one chunk",
        read (Ob_run.read_array Ob_run.get_int_reader) (fun a -> string_of_int (Array.fold_left ( + ) 0 a))
          (tagged_array svint Bi_io.svint_tag (Array.init 10_000 Fun.id)),
        "49995000" );
      (* Each element once, in input order, across the arrays a long list is read into. *)
      ( "list longer than one chunk",
        read (Ob_run.read_list Ob_run.get_int_reader)
          (fun l -> if l = List.init 10_000 Fun.id then "in order" else "out of order")
          (tagged_array svint Bi_io.svint_tag (Array.init 10_000 Fun.id)),
        "in order" );
      ( "list of one chunk and one element",
        read (Ob_run.read_list Ob_run.get_int_reader) (fun l -> Check.ints (List.filteri (fun i _ -> i >= 254) l))
          (tagged_array svint Bi_io.svint_tag (Array.init 257 Fun.id)),
        "[254; 255; 256]" );
      ( "truncated in the second chunk",
        read (Ob_run.read_list Ob_run.get_int_reader) Check.ints
          (String.sub (tagged_array svint Bi_io.svint_tag (Array.init 300 Fun.id)) 0 461),
        {|exception Bi_util.Error("Unterminated vint or vint exceeding range of OCaml ints")|} );
      (* A claimed length allocates nothing before its elements are read. *)
      ( "claim of 2^30 elements",
        read (Ob_run.read_list Ob_run.get_unit_reader) (fun l -> string_of_int (List.length l)) "\x13\x80\x80\x80\x80\x04\x18\x00",
        "exception Bi_inbuf.End_of_input" );
      ( "length beyond any array",
        read (Ob_run.read_list Ob_run.get_int_reader) Check.ints "\x13\xff\xff\xff\xff\xff\xff\xff\xff\x3f",
        error "Read error (10)" );
    ]

let () =
  Check.table "errors"
    [
      ("read error", (fun () -> Ob_run.read_error ()), error "Read error");
      ("read error at", read Ob_run.read_error_at (fun () -> "") "", error "Read error (0)");
      ("variant with argument", (fun () -> Ob_run.unsupported_variant 12 true), error "Unsupported variant (hash=12, arg=true)");
      ("variant without", (fun () -> Ob_run.unsupported_variant (-3) false), error "Unsupported variant (hash=-3, arg=false)");
      ("fields", (fun () -> Ob_run.missing_fields [| 0b0101 |] [| "a"; "b"; "c"; "d" |]), error "Missing record fields b, d");
      ("one field", (fun () -> Ob_run.missing_fields [| 0b0111 |] [| "a"; "b"; "c"; "d" |]), error "Missing record field d");
      ( "second word",
        (fun () -> Ob_run.missing_fields [| 0x7fffffff; 0 |] (Array.init 40 (Printf.sprintf "f%i"))),
        error "Missing record fields f31, f32, f33, f34, f35, f36, f37, f38, f39" );
      ( "bit 0 of the second word",
        (fun () -> Ob_run.missing_fields [| 0x7fffffff; 0x1fe |] (Array.init 40 (Printf.sprintf "f%i"))),
        error "Missing record field f31" );
      ("nothing missing", (fun () -> Ob_run.missing_fields [| 1 |] [| "a" |]), error "Missing record field ");
      ("tuple cells", (fun () -> Ob_run.missing_tuple_fields 1 [ 0; 1; 2 ]), error "Missing tuple fields 1, 2");
      ("one tuple cell", (fun () -> Ob_run.missing_tuple_fields 1 [ 0; 1 ]), error "Missing tuple field 1");
    ]

let () =
  let calls = ref [] in
  let f i x =
    calls := i :: !calls;
    i * x
  in
  let a = Ob_run.array_init2 3 10 f in
  Check.table "iteration"
    [
      ("init2 calls in order", (fun () -> Check.ints (List.rev !calls) ^ show_array a), "[0; 1; 2][0; 10; 20]");
      ("init2 of nothing", (fun () -> show_array (Ob_run.array_init2 0 () (fun _ _ -> failwith "called"))), "[]");
      ("init2 of a negative length", (fun () -> show_array (Ob_run.array_init2 (-1) () (fun _ _ -> 0))), error "Read error");
      ( "init2 longer than one chunk",
        (fun () -> string_of_int (Array.fold_left ( + ) 0 (Ob_run.array_init2 10_000 1 ( * )))),
        "49995000" );
      (* As a table reader uses it: a claimed column count allocates nothing
         before its columns are read. *)
      ( "init2 over a claim of 2^40 columns",
        read (fun ib -> Ob_run.array_init2 (1 lsl 40) ib (fun _ ib -> Bi_io.read_field_hashtag ib)) show_array "\x80\x00\x00\x01",
        "exception Bi_inbuf.End_of_input" );
      (* Rows without columns hold no bytes: only their count bounds them. *)
      ("columns of an empty table at the row limit", read (Ob_run.read_column_count Ob_run.max_empty_table_rows) string_of_int "\x00", "0");
      ("columns of an empty table past the row limit", read (Ob_run.read_column_count (Ob_run.max_empty_table_rows + 1)) string_of_int "\x00", error "Read error (1)");
      ("columns of a large table", read (Ob_run.read_column_count max_int) string_of_int "\x02", "2");
      ( "array_iter2",
        (fun () ->
          let ob = Buffer.create 8 in
          Ob_run.array_iter2 Buffer.add_string ob [| "a"; "b" |];
          Buffer.contents ob),
        "ab" );
      ( "list_iter2",
        (fun () ->
          let ob = Buffer.create 8 in
          Ob_run.list_iter2 Buffer.add_string ob [ "a"; "b" ];
          Buffer.contents ob),
        "ab" );
    ]

(* Each value is followed by a marker that must be read right after the
   skipped value. *)
let skipped t () =
  let data = tree t ^ tree (`String "end") in
  let tagged = Bi_inbuf.from_string data in
  Ob_run.skip tagged;
  let untagged = Bi_inbuf.from_string data in
  Ob_run.skip_untagged (Bi_io.read_tag untagged) untagged;
  Ob_run.read_string tagged ^ " " ^ Ob_run.read_string untagged

(* The same for a value given as bytes, skipped as a tagged value. *)
let skipped_bytes data () =
  let ib = Bi_inbuf.from_string (data ^ tree (`String "end")) in
  Ob_run.skip ib;
  Ob_run.read_string ib

let uvint n = Check.biniou Bi_vint.write_uvint n

(* Nine bytes of seven set bits: an unsigned count that overflows into -1. *)
let minus_one = "\xff\xff\xff\xff\xff\xff\xff\xff\x7f"

let row i = [| `Svint i; `String (String.make i 'x'); `Array (Some (17, [| `Svint i |])) |]
let columns = [| (None, 1, 17); (None, 2, 18); (None, 3, 19) |]

let () =
  Check.table "skip"
    [
      ("unit", skipped `Unit, "end end");
      ("bool", skipped (`Bool false), "end end");
      ("int8", skipped (`Int8 'a'), "end end");
      ("int16", skipped (`Int16 5), "end end");
      ("int32", skipped (`Int32 5l), "end end");
      ("int64", skipped (`Int64 5L), "end end");
      ("float32", skipped (`Float32 5.), "end end");
      ("float64", skipped (`Float64 5.), "end end");
      ("uvint", skipped (`Uvint 1_000_000), "end end");
      ("svint", skipped (`Svint (-1_000_000)), "end end");
      ("string", skipped (`String (String.make 10_000 'a')), "end end");
      ("empty array", skipped (`Array None), "end end");
      ("array", skipped (`Array (Some (18, [| `String "a"; `String "bc" |]))), "end end");
      ("tuple", skipped (`Tuple [| `Unit; `String "a"; `Tuple [||] |]), "end end");
      ("record", skipped (`Record [| (None, 1, `Svint 1); (None, 2, `Record [||]) |]), "end end");
      ("num variant", skipped (`Num_variant (0, None)), "end end");
      ("num variant with argument", skipped (`Num_variant (0, Some (`String "x"))), "end end");
      ("variant", skipped (`Variant (None, 5, None)), "end end");
      ("variant with argument", skipped (`Variant (None, 5, Some (`Array (Some (16, [| `Uvint 1 |]))))), "end end");
      ("empty table", skipped (`Table None), "end end");
      ("table with rows", skipped (`Table (Some (columns, Array.init 3 row))), "end end");
      ( "nested tables",
        skipped
          (`Tuple
            [| `Table (Some ([| (None, 9, 25) |], [| [| `Table (Some (columns, [| row 1 |])) |]; [| `Table None |] |])) |]),
        "end end" );
      (* Nothing follows the column count: rows of no column hold no bytes. *)
      ("2^40 rows of no column", skipped_bytes ("\x19" ^ uvint (1 lsl 40) ^ "\x00"), "end");
      ("tuple of a negative length", skipped_bytes ("\x14" ^ minus_one), error "Read error (10)");
      ("array of a negative length", skipped_bytes ("\x13" ^ minus_one), error "Read error (10)");
      ("record of a negative length", skipped_bytes ("\x15" ^ minus_one), error "Read error (10)");
      ("table of a negative row count", skipped_bytes ("\x19" ^ minus_one), error "Read error (10)");
      ("table of a negative column count", skipped_bytes ("\x19\x01" ^ minus_one), error "Read error (11)");
      ( "a row of 300,000 columns",
        skipped (`Table (Some (Array.init 300_000 (fun i -> (None, i, 24)), [| Array.make 300_000 `Unit |]))),
        "end end" );
      ( "a million nested tuples",
        skipped_bytes (String.concat "" (List.init 1_000_000 (fun _ -> "\x14\x01")) ^ "\x18\x00"),
        "end" );
      ("unknown tag", (fun () -> Ob_run.skip (Bi_inbuf.from_string "\x1f"); ""), error "Read error (1)");
      ("truncated string", (fun () -> Ob_run.skip (Bi_inbuf.from_string "\x12\x05ab"); ""), "exception Bi_inbuf.End_of_input");
    ]

(* Wherever the Biniou library reads a value whole, skipping consumes exactly
   the same bytes; on any input, it fails only with a read error of its own
   or of the library. *)
let () =
  let value =
    tree
      (`Tuple
        [|
          `Table (Some (columns, Array.init 2 row));
          `Record [| (None, 5, `Variant (None, 7, Some (`Num_variant (1, Some (`Float32 1.))))) |];
          `Array (Some (20, [| `Tuple [| `Int8 'a'; `Int32 1l |]; `Tuple [||] |]));
          `Int64 3L;
          `Int16 7;
          `Unit;
          `Bool true;
        |])
  in
  let outcome f data =
    let ib = Bi_inbuf.from_string data in
    match f ib with
    | () -> Printf.sprintf "%i bytes" ib.i_pos
    | exception (Ob_run.Error _ | Bi_inbuf.End_of_input | Bi_util.Error _) -> "read error"
    | exception e -> Printexc.to_string e
  in
  let disagrees data =
    let skipped = outcome Ob_run.skip data in
    match outcome (fun ib -> ignore (Bi_io.read_tree ib)) data with
    (* The library also checks contents, such as the byte of a bool. *)
    | "read error" -> skipped <> "read error" && not (String.ends_with ~suffix:" bytes" skipped)
    (* It also reads shared values (tag 26), which no generated writer
       writes and which skipping refuses, as the library's own skip does. *)
    | whole -> skipped <> whole && not (skipped = "read error" && String.contains data '\026')
  in
  Check.table "skip over mutated input" [ ("disagreement", (fun () -> Check.first_bad disagrees (Check.mutants 50_000 value)), "none") ]

let () = Check.finish ()

(* The generated-shaped readers over mutated input: whatever the bytes, a
   read either gives a value or fails with the runtime's read error or the
   JSON or Biniou library's own; no other exception escapes. *)

let unexpected read data =
  match read data with
  | () -> false
  | exception
      ( Ormelgen_runtime.Ob_run.Error _ | Bi_inbuf.End_of_input | Bi_util.Error _ | Ormelgen_runtime.Oj_run.Error _
      | Yojson.Json_error _ | Yojson.End_of_input ) ->
      false
  | exception _ -> true

let from_biniou read data = ignore (read (Bi_inbuf.from_string data))
let from_json read data = ignore (Ormelgen_runtime.Util.Json.from_string read data)

let row i = { Sample_t.id = i; label = (if i = 1 then Some "one" else None); score = float i }

let scalars =
  { Sample_t.u = (); b = true; c = 'c'; i32 = -1l; i64 = 2L; f32 = 0.5; f64 = 1.5; s = "text" }

let cases =
  [
    ("Biniou record", from_biniou Sample_b.read_row, Sample_b.string_of_row (row 1));
    ("Biniou table", from_biniou Sample_b.read_rows, Check.biniou Sample_b.write_rows [ row 1; row 2 ]);
    ("Biniou scalar table", from_biniou Sample_b.read_scalars_table, Check.biniou Sample_b.write_scalars_table [| scalars; scalars |]);
    ("Biniou variant", from_biniou Sample_b.read_color, Check.biniou Sample_b.write_color (Sample_t.Rgb (1, 2, 3)));
    ("Biniou tuple", from_biniou Sample_b.read_pair, Check.biniou Sample_b.write_pair (1, 2));
    ("JSON record", from_json Sample_j.read_t, {|{"name": "n", "repr": "r", "count": 3}|});
    ("JSON adapter", from_json Sample_j.read_color, {|{"Rgb": [1, 2, 3]}|});
    ("JSON tuple", from_json Sample_j.read_pair, "[1, 2, 3]");
    ("JSON option", from_json Sample_j.read_int_option, {|<"Some": 4>|});
    ("JSON objects", from_json Sample_j.read_stamps, {|{"a": "1", "b": 2}|});
  ]

let () =
  Check.table "mutated input"
    (List.map
       (fun (name, read, data) -> (name, (fun () -> Check.first_bad (unexpected read) (Check.mutants 20_000 data)), "none"))
       cases)

let () = Check.finish ()

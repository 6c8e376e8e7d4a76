(* Every value is encoded by the -bs writer, printed as JSON text, parsed back and decoded by
   the -bs reader of the same type; the value read back must equal the original. Then the same
   values cross over: what -j -j-std writes is read by -bs, and what -bs writes by -j. *)

let check name write read x =
  let text = Yojson.Safe.to_string (write x) in
  let back = read (Yojson.Safe.from_string text) in
  Printf.printf "%s: %s%s\n" name text (if back = x then "" else " (read back differently)")

(* The JSON texts of the two modes may differ (-j quotes 64-bit integers): only the values
   read back must agree. *)
let cross name write read string_of_j j_of_string x =
  let from_j = read (Yojson.Safe.from_string (string_of_j x)) in
  let from_bs = j_of_string (Yojson.Safe.to_string (write x)) in
  Printf.printf "%s: -bs reads -j%s, -j reads -bs%s\n" name
    (if from_j = x then "" else " differently")
    (if from_bs = x then "" else " differently")

let decode name read text show =
  match read (Yojson.Safe.from_string text) with
  | x -> Printf.printf "%s: %s\n" name (show x)
  | exception Ormelgen_codec_runtime.Decode.Decode_error msg -> Printf.printf "%s: error %s\n" name msg

open Roundtrip_bs

let points =
  [
    { x = 1; label = None; weight = None; n = -1; maybe = Some 3; name = "a" };
    { x = -2; label = Some "l\"\n"; weight = Some 0.5; n = 7; maybe = None; name = "\xff\x00" };
  ]

let colors = [ `Red; `Rgb (1, 2, 3); `Named "n" ]
let shades = [ Dark; Light 2.5; Mixed []; Mixed [ Dark; Mixed [ Light 1. ] ] ]

let numbers =
  [
    { i = max_int; c = '\255'; i32 = Int32.min_int; i64 = Int64.max_int; f = 3.; fl = -0.25; u = (); b = true };
    { i = min_int; c = '\000'; i32 = Int32.max_int; i64 = Int64.min_int; f = -1e6; fl = 1e-300; u = (); b = false };
  ]

let containers =
  [
    { five = (1, "s", false, 1e10, [ 1; 2 ]); arr = [| 3; 4 |]; obj = [ ("a", 1); ("b", 2) ];
      obj_arr = [| ("k", true) |]; opt = Some 5; nul = None; opt_nul = Some None; w = 9 };
    { five = (0, "", true, 0., []); arr = [||]; obj = []; obj_arr = [||]; opt = None; nul = Some "x";
      opt_nul = None; w = 0 };
  ]

let nulls =
  [
    { r = None; n = None; d = None; dn = None; u = (); on = Some None };
    { r = Some 1; n = Some 2; d = Some 7; dn = Some 0; u = (); on = None };
    { r = Some 0; n = None; d = None; dn = Some 3; u = (); on = Some (Some 4) };
  ]

let pairs = [ { p = { left = 1; right = "r" }; q = { left = "l"; right = [ 7 ] } } ]
let tagged = [ `A; `B 4 ]
let trees = [ { value = 1; kids = [ { value = 2; kids = [] }; { value = 3; kids = [] } ] } ]

let () =
  List.iter (check "point" write_point read_point) points;
  List.iter (check "color" write_color read_color) colors;
  List.iter (check "shade" write_shade read_shade) shades;
  List.iter (check "numbers" write_numbers read_numbers) numbers;
  List.iter (check "containers" write_containers read_containers) containers;
  List.iter (check "pairs" write_pairs read_pairs) pairs;
  check "one-cell tuple" write_one read_one 5;
  check "parameterized" (write_pair Ormelgen_codec_runtime.Encode.bool Ormelgen_codec_runtime.Encode.float)
    (read_pair Ormelgen_codec_runtime.Decode.bool Ormelgen_codec_runtime.Decode.float) { left = true; right = 1.5 };
  List.iter (check "adapter" write_tagged read_tagged) tagged;
  List.iter (check "tree" write_tree read_tree) trees;
  List.iter (check "nulls" write_nulls read_nulls) nulls;
  decode "absent optional and default fields" read_point {|{"x": 4, "full \"name\"\t": "z"}|}
    (fun p -> Printf.sprintf "%d %b %b %d %s" p.x (p.label = None) (p.weight = None) p.n
        (match p.maybe with Some i -> string_of_int i | None -> "None"));
  decode "null optional field" read_point {|{"x": 4, "label": null, "full \"name\"\t": "z"}|}
    (fun p -> string_of_bool (p.label = None));
  decode "missing required field" read_point {|{"full \"name\"\t": "z"}|} (fun _ -> "read");
  decode "unknown constructor" read_color {|"Blue"|} (fun _ -> "read");
  decode "64-bit integer quoted" read_numbers
    {|{"i": 1, "c": 2, "i32": "-7", "i64": "-9223372036854775808", "f": 4, "fl": 1, "u": null, "b": false}|}
    (fun n -> Printf.sprintf "%ld %Ld %g" n.i32 n.i64 n.f);
  decode "64-bit integer, not decimal" read_numbers
    {|{"i": 1, "c": 2, "i32": 1, "i64": "0x10", "f": 4, "fl": 1, "u": null, "b": false}|}
    (fun _ -> "read");
  decode "null members" read_nulls {|{"r": null, "n": null, "d": null, "dn": null, "u": null}|}
    (fun x -> string_of_bool (x = { r = None; n = None; d = None; dn = None; u = (); on = None }));
  decode "null required member is not missing" read_nulls {|{"r": null}|} (fun x -> string_of_bool (x.r = None));
  decode "missing required nullable member" read_nulls {|{}|} (fun _ -> "read")

let () =
  List.iter (cross "point" write_point read_point Roundtrip_j.string_of_point Roundtrip_j.point_of_string) points;
  List.iter (cross "color" write_color read_color Roundtrip_j.string_of_color Roundtrip_j.color_of_string) colors;
  List.iter (cross "shade" write_shade read_shade Roundtrip_j.string_of_shade Roundtrip_j.shade_of_string) shades;
  List.iter (cross "numbers" write_numbers read_numbers Roundtrip_j.string_of_numbers Roundtrip_j.numbers_of_string) numbers;
  List.iter
    (cross "containers" write_containers read_containers Roundtrip_j.string_of_containers Roundtrip_j.containers_of_string)
    containers;
  List.iter (cross "pairs" write_pairs read_pairs Roundtrip_j.string_of_pairs Roundtrip_j.pairs_of_string) pairs;
  List.iter (cross "adapter" write_tagged read_tagged Roundtrip_j.string_of_tagged Roundtrip_j.tagged_of_string) tagged;
  List.iter (cross "tree" write_tree read_tree Roundtrip_j.string_of_tree Roundtrip_j.tree_of_string) trees;
  List.iter (cross "nulls" write_nulls read_nulls Roundtrip_j.string_of_nulls Roundtrip_j.nulls_of_string) nulls;
  Printf.printf "-j writes 64-bit integers quoted: %s\n" (Roundtrip_j.string_of_numbers (List.hd numbers))

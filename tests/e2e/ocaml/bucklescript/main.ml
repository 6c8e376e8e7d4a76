(* Every value is encoded by the -bs writer, printed as JSON text, parsed back and decoded by
   the -bs reader of the same type; the value read back must equal the original. *)

let check name write read x =
  let text = Yojson.Safe.to_string (write x) in
  let back = read (Yojson.Safe.from_string text) in
  Printf.printf "%s: %s%s\n" name text (if back = x then "" else " (read back differently)")

let decode name read text show =
  match read (Yojson.Safe.from_string text) with
  | x -> Printf.printf "%s: %s\n" name (show x)
  | exception Ormelgen_codec_runtime.Decode.Decode_error msg -> Printf.printf "%s: error %s\n" name msg

open Roundtrip_bs

let () =
  let p = { x = 1; label = None; weight = None; n = -1; maybe = Some 3; name = "a" } in
  check "point, defaults" write_point read_point p;
  check "point, all set" write_point read_point
    { x = -2; label = Some "l\"\n"; weight = Some 0.5; n = 7; maybe = None; name = "\xff\x00" };
  List.iter (fun c -> check "color" write_color read_color c)
    [ `Red; `Rgb (1, 2, 3); `Named "n" ];
  List.iter (fun s -> check "shade" write_shade read_shade s)
    [ Dark; Light 2.5; Mixed []; Mixed [ Dark; Mixed [ Light 1. ] ] ];
  check "numbers" write_numbers read_numbers
    { i = max_int; c = '\255'; i32 = Int32.min_int; i64 = Int64.max_int; f = 3.; fl = -0.25; u = (); b = true };
  check "containers" write_containers read_containers
    { five = (1, "s", false, 1e10, [ 1; 2 ]); arr = [| 3; 4 |]; obj = [ ("a", 1); ("b", 2) ];
      obj_arr = [| ("k", true) |]; opt = Some 5; nul = None; opt_nul = Some None; w = 9 };
  check "containers, empty" write_containers read_containers
    { five = (0, "", true, 0., []); arr = [||]; obj = []; obj_arr = [||]; opt = None;
      nul = Some "x"; opt_nul = None; w = 0 };
  check "pairs" write_pairs read_pairs { p = { left = 1; right = "r" }; q = { left = "l"; right = [ 7 ] } };
  check "one-cell tuple" write_one read_one 5;
  check "parameterized" (write_pair Ormelgen_codec_runtime.Encode.bool Ormelgen_codec_runtime.Encode.float)
    (read_pair Ormelgen_codec_runtime.Decode.bool Ormelgen_codec_runtime.Decode.float) { left = true; right = 1.5 };
  List.iter (fun t -> check "adapter" write_tagged read_tagged t) [ `A; `B 4 ];
  check "tree" write_tree read_tree { value = 1; kids = [ { value = 2; kids = [] }; { value = 3; kids = [] } ] };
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
    (fun _ -> "read")

(* Runs -bs shaped code through the codec stand-in: what it encodes must
   decode to the same value. *)

let encode encoder x () = Yojson.Safe.to_string (encoder x)
let round encoder decoder show x () = show (decoder (Yojson.Safe.from_string (Yojson.Safe.to_string (encoder x))))
let decode decoder show text () = show (decoder (Yojson.Safe.from_string text))
let show_point (p : Sample_bs.point) = Printf.sprintf "%i %s %i" p.x (Option.value p.label ~default:"-") p.n
let show_shade = function Sample_bs.Dark -> "Dark" | Light (i, f) -> Printf.sprintf "Light %i %g" i f
let show_box = function None -> "None" | Some l -> Check.ints l

let () =
  let p = { Sample_bs.x = 1; label = None; n = 2 } in
  Check.table "codecs"
    [
      ("record", encode Sample_bs.write_point p, {|{"x":1,"n":2}|});
      ("record back", round Sample_bs.write_point Sample_bs.read_point show_point { p with label = Some "l" }, "1 l 2");
      ("default and optional field", decode Sample_bs.read_point show_point {|{"x": 3, "label": null}|}, "3 - 0");
      ( "missing field",
        decode Sample_bs.read_point show_point {|{"n": 3}|},
        {|exception Ormelgen_codec_runtime.Decode.Decode_error("Expected a member x, got {\"n\":3}")|} );
      ("constant constructor", encode Sample_bs.write_color `Red, {|"Red"|});
      ("constructor with argument", encode Sample_bs.write_color (`Rgb 5), {|["Rgb",5]|});
      ("sum back", round Sample_bs.write_color Sample_bs.read_color (function `Red -> "Red" | `Rgb i -> string_of_int i) (`Rgb 5), "5");
      ("adapter out", encode Sample_bs.write_shade (Light (1, 0.5)), {|{"Light":[1,0.5]}|});
      ("adapter out, constant", encode Sample_bs.write_shade Dark, {|"Dark"|});
      ("adapter back", round Sample_bs.write_shade Sample_bs.read_shade show_shade (Light (1, 0.5)), "Light 1 0.5");
      ("adapter from an object", decode Sample_bs.read_shade show_shade {|{"Light": [2, 1.5]}|}, "Light 2 1.5");
      ("parameterized", encode (Sample_bs.write_box Ormelgen_codec_runtime.Encode.int) (Some [ 1; 2 ]), {|["Some",[1,2]]|});
      ( "300,000 elements back",
        round (Sample_bs.write_box Ormelgen_codec_runtime.Encode.int) (Sample_bs.read_box Ormelgen_codec_runtime.Decode.int)
          (function Some l -> string_of_int (List.length l) | None -> "None")
          (Some (List.init 300_000 Fun.id)),
        "300000" );
      ("parameterized back", round (Sample_bs.write_box Ormelgen_codec_runtime.Encode.int) (Sample_bs.read_box Ormelgen_codec_runtime.Decode.int) show_box None, "None");
    ]

let () = Check.finish ()

(* Values written by -j and by -j -j-std, each text read back by both readers; then malformed
   texts, each of which must end in an exception of the runtime or of the JSON library. *)

let check name write_plain write_std read_plain read_std values =
  List.iter
    (fun x ->
      let texts = [ write_plain x; write_std x ] in
      let back =
        List.for_all (fun s -> read_plain s = x && read_std s = x) texts
      in
      Printf.printf "%s: %s%s\n" name (String.concat " | " texts)
        (if back then "" else "  (NOT READ BACK)"))
    values

(* A float that loses digits on the way (a precision counts significant digits) prints what
   it reads back as. *)
let check_lossy name write read values =
  List.iter
    (fun x ->
      let s = write x in
      Printf.printf "%s: %s -> %.17g\n" name s (read s))
    values

let () =
  check "color" Rt_j.string_of_color Rt_std_j.string_of_color Rt_j.color_of_string
    Rt_std_j.color_of_string
    [ `Red; `Green; `Rgb []; `Rgb [ 1; -2; 3 ] ];
  check "shape" Rt_j.string_of_shape Rt_std_j.string_of_shape Rt_j.shape_of_string
    Rt_std_j.shape_of_string
    [ Rt_t.Dot; Rt_t.Line 1.5; Rt_t.Label "a \"quoted\"\n\\ line" ];
  check "kind" Rt_j.string_of_kind Rt_std_j.string_of_kind Rt_j.kind_of_string
    Rt_std_j.kind_of_string
    [ `Known; `Other "unknown"; `Other "" ];
  check "opt" Rt_j.string_of_opt Rt_std_j.string_of_opt Rt_j.opt_of_string
    Rt_std_j.opt_of_string [ None; Some 0; Some max_int ];
  check "nul" Rt_j.string_of_nul Rt_std_j.string_of_nul Rt_j.nul_of_string
    Rt_std_j.nul_of_string [ None; Some ""; Some "null" ];
  check "nested" Rt_j.string_of_nested Rt_std_j.string_of_nested Rt_j.nested_of_string
    Rt_std_j.nested_of_string
    [ []; [ None; Some None; Some (Some 4) ] ];
  check "nul_opt" Rt_j.string_of_nul_opt Rt_std_j.string_of_nul_opt Rt_j.nul_opt_of_string
    Rt_std_j.nul_opt_of_string [ None; Some None; Some (Some 4) ];
  check "assoc" Rt_j.string_of_assoc Rt_std_j.string_of_assoc Rt_j.assoc_of_string
    Rt_std_j.assoc_of_string
    [ []; [ ("a", 1); ("", 2); ("a", 3) ] ];
  check "assoc_arr" Rt_j.string_of_assoc_arr Rt_std_j.string_of_assoc_arr
    Rt_j.assoc_arr_of_string Rt_std_j.assoc_arr_of_string
    [ [||]; [| ("x", true); ("y", false) |] ];
  check "arr" Rt_j.string_of_arr Rt_std_j.string_of_arr Rt_j.arr_of_string
    Rt_std_j.arr_of_string [ [||]; [| "é"; "\000" |] ];
  check "w" Rt_j.string_of_w Rt_std_j.string_of_w Rt_j.w_of_string Rt_std_j.w_of_string
    [ Celsius.Celsius 21; Celsius.Celsius (-40) ];
  check "f2" Rt_j.string_of_f2 Rt_std_j.string_of_f2 Rt_j.f2_of_string
    Rt_std_j.f2_of_string [ 0.; 1.5; -35. ];
  check_lossy "f2 rounded" Rt_j.string_of_f2 Rt_j.f2_of_string [ 3.14159; 2.675 ];
  check "fint" Rt_j.string_of_fint Rt_std_j.string_of_fint Rt_j.fint_of_string
    Rt_std_j.fint_of_string [ 0.; 42.; -7. ];
  check_lossy "fint rounded" Rt_j.string_of_fint Rt_j.fint_of_string [ 2.5; -2.5; 1e20 ];
  check "ch" Rt_j.string_of_ch Rt_std_j.string_of_ch Rt_j.ch_of_string Rt_std_j.ch_of_string
    [ '\000'; 'A'; '\255' ];
  check "i32" Rt_j.string_of_i32 Rt_std_j.string_of_i32 Rt_j.i32_of_string
    Rt_std_j.i32_of_string [ 0l; Int32.max_int; Int32.min_int ];
  check "i64" Rt_j.string_of_i64 Rt_std_j.string_of_i64 Rt_j.i64_of_string
    Rt_std_j.i64_of_string [ 0L; Int64.max_int; Int64.min_int ];
  check "fi" Rt_j.string_of_fi Rt_std_j.string_of_fi Rt_j.fi_of_string
    Rt_std_j.fi_of_string [ 0.; 12.; -1e15 ];
  check "js" Rt_j.string_of_js Rt_std_j.string_of_js Rt_j.js_of_string
    Rt_std_j.js_of_string
    [ [ `Null; `Assoc [ ("k", `List [ `Int 1; `String "s" ]) ]; `Bool true ] ];
  check "jid" Rt_j.string_of_jid Rt_std_j.string_of_jid Rt_j.jid_of_string
    Rt_std_j.jid_of_string [ `Null; `List [ `Int 1; `Null ] ];
  check "jidid" Rt_j.string_of_jidid Rt_std_j.string_of_jidid Rt_j.jidid_of_string
    Rt_std_j.jidid_of_string [ `Assoc [ ("k", `Null) ] ];
  check "mixed" Rt_j.string_of_mixed Rt_std_j.string_of_mixed Rt_j.mixed_of_string
    Rt_std_j.mixed_of_string [ `L 1; `R [ "a"; "b" ] ];
  check "tree" Rt_j.string_of_tree Rt_std_j.string_of_tree Rt_j.tree_of_string
    Rt_std_j.tree_of_string [ `Leaf; `Node [ `Leaf; `Node [] ] ];
  (* The adapter acts on standard JSON: {"A": 1} is read as ["A", 1] and written back so. *)
  List.iter
    (fun x ->
      let s = Rt_std_j.string_of_adapted x in
      Printf.printf "adapted: %s%s\n" s
        (if Rt_std_j.adapted_of_string s = x then "" else "  (NOT READ BACK)"))
    [ `A 1; `B "b" ];
  print_endline (if Rt_std_j.adapted_of_string {| { "B" : "x" } |} = `B "x" then "adapted: object read" else "adapted: object NOT read");
  (* Readers accept either form whatever the writer's setting, and blanks anywhere. *)
  List.iter
    (fun s -> Printf.printf "read %S: %s\n" s (Rt_j.string_of_color (Rt_std_j.color_of_string s)))
    [ {| <"Rgb" : [ 1 ] > |}; {| [ "Rgb" , [ 2 ] ] |}; {| <Red> |}; {| <green > |}; {|"green"|} ];
  List.iter
    (fun s -> Printf.printf "read %S: %s\n" s (Rt_j.string_of_kind (Rt_j.kind_of_string s)))
    [ {|"zzz"|}; {|<zzz>|}; {| <"zzz" > |} ]

(* The text that a writer gives, or the JSON library's refusal. *)
let written write x =
  match write x with text -> text | exception Yojson.Json_error m -> "Json_error " ^ m

(* abstract read from the extended syntax and written back by both writers: the standard one
   turns variants and tuples into arrays and refuses NaN and infinities. *)
let () =
  let write_both name write_plain write_std read s =
    let x = read s in
    Printf.printf "abstract %s %s: %s | %s\n" name s (written write_plain x) (written write_std x)
  in
  List.iter
    (write_both "js" Rt_j.string_of_js Rt_std_j.string_of_js Rt_j.js_of_string)
    [ {|[<"A">,(1,2)]|}; {|[<"B":{"x":(1e400)}>]|}; {|[1e400]|}; {|[NaN,Infinity]|} ];
  List.iter
    (write_both "jid" Rt_j.string_of_jid Rt_std_j.string_of_jid Rt_j.jid_of_string)
    [ {|[<"A">,(1,2)]|}; {|{"x":[-1e400]}|}; {|NaN|} ]

(* An adapter's restore that returns a tuple, a variant or NaN: the standard writer writes the
   first two as arrays too and refuses the third. *)
let () =
  check "odds" Rt_j.string_of_odds Rt_std_j.string_of_odds Rt_j.odds_of_string
    Rt_std_j.odds_of_string
    [ []; [ `Pair; `Tagged ] ];
  check "point" Rt_j.string_of_point Rt_std_j.string_of_point Rt_j.point_of_string
    Rt_std_j.point_of_string
    [ { Rt_t.x = 1; y = 1.5 } ];
  List.iter
    (fun x ->
      let plain = Rt_j.string_of_odds x in
      Printf.printf "odds: %s%s | %s\n" plain
        (if Rt_j.odds_of_string plain = x then "" else "  (NOT READ BACK)")
        (written Rt_std_j.string_of_odds x))
    [ [ `Nan ]; [ `Pair; `Nan ] ]

let fails name read s =
  let shown = if String.length s > 40 then String.sub s 0 40 ^ "..." else s in
  let first_line m = List.hd (String.split_on_char '\n' m) in
  match read s with
  | _ -> Printf.printf "malformed %s %S: ACCEPTED\n" name shown
  | exception Yojson.Json_error m ->
      Printf.printf "malformed %s %S: Json_error %s\n" name shown (first_line m)
  | exception Ormelgen_runtime.Oj_run.Error m ->
      Printf.printf "malformed %s %S: Oj_run.Error %s\n" name shown
        (String.concat " / " (String.split_on_char '\n' m))
  | exception Stack_overflow -> Printf.printf "malformed %s %S: Stack_overflow\n" name shown
  | exception e -> Printf.printf "malformed %s %S: %s\n" name shown (Printexc.to_string e)

let () =
  let color s = ignore (Rt_j.color_of_string s) in
  let opt s = ignore (Rt_j.opt_of_string s) in
  let nested s = ignore (Rt_j.nested_of_string s) in
  let tree s = ignore (Rt_j.tree_of_string s) in
  List.iter (fun (name, read, s) -> fails name read s)
    [
      ("color", color, "");
      ("color", color, {|<"Rgb":[1,2|});
      ("color", color, {|"Rgb"|});
      ("color", color, {|["Red"]|});
      ("color", color, {|"Blue"|});
      ("color", color, {|<"Red":1>|});
      ("color", color, "42");
      ("color", color, {|["Rgb",["x"]]|});
      ("opt", opt, {|"Some"|});
      ("opt", opt, {|["None"]|});
      ("opt", opt, "null");
      ("nested", nested, "[1");
      ("nested", nested, {|[true]|});
      ("tree", tree, String.concat "" (List.init 100000 (fun _ -> {|["Node",[|})));
    ]

open Ormelgen_runtime

let write f x () =
  let ob = Buffer.create 16 in
  f ob x;
  Buffer.contents ob

let int = Yojson.Safe.write_int
let str = Yojson.Safe.write_string

let () =
  Check.table "writers"
    [
      ("empty list", write (Oj_run.write_list int) [], "[]");
      ("one element", write (Oj_run.write_list int) [ 1 ], "[1]");
      ("two elements", write (Oj_run.write_list int) [ 1; 2 ], "[1,2]");
      ("array", write (Oj_run.write_array int) [| 1; 2; 3 |], "[1,2,3]");
      ("empty array", write (Oj_run.write_array int) [||], "[]");
      ("assoc list", write (Oj_run.write_assoc_list str int) [ ("a", 1); ("b", 2) ], {|{"a":1,"b":2}|});
      ("assoc array", write (Oj_run.write_assoc_array str int) [| ("a", 1) |], {|{"a":1}|});
      ("empty assoc", write (Oj_run.write_assoc_list str int) [], "{}");
      ("option none", write (Oj_run.write_option int) None, {|<"None">|});
      ("option some", write (Oj_run.write_option int) (Some 3), {|<"Some":3>|});
      ("std option none", write (Oj_run.write_std_option int) None, {|"None"|});
      ("std option some", write (Oj_run.write_std_option int) (Some 3), {|["Some",3]|});
      ("nullable none", write (Oj_run.write_nullable int) None, "null");
      ("nullable some", write (Oj_run.write_nullable int) (Some 3), "3");
      ("int8", write Oj_run.write_int8 '\255', "255");
      ("int8 zero", write Oj_run.write_int8 '\000', "0");
      ("int32", write Oj_run.write_int32 (-5l), "-5");
      ("int64", write Oj_run.write_int64 (-5L), {|"-5"|});
      ("int64 max", write Oj_run.write_int64 Int64.max_int, {|"9223372036854775807"|});
      ( "nested",
        write
          (Oj_run.write_list (Oj_run.write_option (Oj_run.write_nullable Oj_run.write_int32)))
          [ None; Some None; Some (Some 7l) ],
        {|[<"None">,<"Some":null>,<"Some":7>]|} );
      ( "assoc of arrays",
        write (Oj_run.write_assoc_list str (Oj_run.write_array Oj_run.write_int64)) [ ("k", [| 1L |]) ],
        {|{"k":["1"]}|} );
    ]

let two_62 = 4611686018427387904.0

let () =
  let f x = write Oj_run.write_float_as_int x in
  Check.table "float as int"
    [
      ("half up", f 2.5, "3");
      ("negative half", f (-2.5), "-3");
      ("below half", f 0.49, "0");
      ("minus zero", f (-0.0), "0");
      ("largest double below a half", f (Float.pred 0.5), "0");
      ("least double above a half", f (Float.succ 0.5), "1");
      ("minus the largest double below a half", f (-.Float.pred 0.5), "0");
      ("2^52 + 1", f 4503599627370497.0, "4503599627370497");
      ("a half above 2^51", f 2251799813685248.5, "2251799813685249");
      ("a half below -2^51", f (-2251799813685248.5), "-2251799813685249");
      ("2^53 - 1", f 9007199254740991.0, "9007199254740991");
      ("minus 2^53 + 1", f (-9007199254740991.0), "-9007199254740991");
      ("largest double below 2^62", f (Float.pred two_62), "4611686018427387392");
      ("minus half", f (-0.5), "-1");
      ("two to the 62", f two_62, "4611686018427387904");
      ("minus two to the 62", f (-.two_62), "-4611686018427387904");
      ("1e20", f 1e20, "100000000000000000000");
      ("-1e20", f (-1e20), "-100000000000000000000");
      ("inf", f infinity, {|exception Ormelgen_runtime.Oj_run.Error("Cannot convert inf or -inf into a JSON int")|});
      ("-inf", f neg_infinity, {|exception Ormelgen_runtime.Oj_run.Error("Cannot convert inf or -inf into a JSON int")|});
      ("nan", f nan, {|exception Ormelgen_runtime.Oj_run.Error("Cannot convert NaN into a JSON int")|});
    ]

(* Rounding never makes a finite float infinite; elsewhere the writers are yojson's. *)
let () =
  let prec w x = write (w 3) x in
  let plain = Oj_run.write_float_prec and std = Oj_run.write_std_float_prec in
  Check.table "float with precision"
    [
      ("rounded", prec plain 3.14159, "3.14");
      ("std rounded", prec std (-2.71828), "-2.72");
      ("max_float in full", prec plain max_float, "1.7976931348623157e+308");
      ("std -max_float in full", prec std (-.max_float), "-1.7976931348623157e+308");
      ("large but rounds finite", prec std 1.2e308, "1.2e+308");
      ("infinity stays yojson's", prec plain infinity, "Infinity");
      ( "std infinity refused as yojson does",
        (fun () -> match prec std infinity () with s -> s | exception Yojson.Json_error _ -> "Json_error"),
        "Json_error" );
    ]

let read ?fname ?(lnum = 1) reader show text () =
  let p = Yojson.Safe.init_lexer ?fname ~lnum () in
  show (reader p (Lexing.from_string text))

let json = Yojson.Safe.to_string

let () =
  let id x = x in
  Check.table "readers"
    [
      ("null", read Oj_run.read_null (fun () -> "()") "  null", "()");
      ("bool", read Oj_run.read_bool string_of_bool " true", "true");
      ("int", read Oj_run.read_int string_of_int "\n -12", "-12");
      ("int8", read Oj_run.read_int8 (fun c -> string_of_int (Char.code c)) " 255", "255");
      ( "int8 overflow",
        Check.json_error (read Oj_run.read_int8 (fun _ -> "") "256"),
        "Json_error" );
      ("int32", read Oj_run.read_int32 Int32.to_string " -2147483648", "-2147483648");
      ("int64 quoted", read Oj_run.read_int64 Int64.to_string {| "9223372036854775807"|}, "9223372036854775807");
      ("int64 bare", read Oj_run.read_int64 Int64.to_string " 42", "42");
      ("number", read Oj_run.read_number string_of_float " 1e3", "1000.");
      ("number from int", read Oj_run.read_number string_of_float "7", "7.");
      ("string", read Oj_run.read_string id {| "a\"b"|}, {|a"b|});
      ("json", read Oj_run.read_json json {| {"a": [1, null]}|}, {|{"a":[1,null]}|});
      ("list", read (Oj_run.read_list Oj_run.read_int) Check.ints " [1, 2,3] ", "[1; 2; 3]");
      ("empty list", read (Oj_run.read_list Oj_run.read_int) Check.ints "[ ]", "[]");
      ( "array",
        read (Oj_run.read_array Oj_run.read_int) (fun a -> Check.ints (Array.to_list a)) " [3,2,1]",
        "[3; 2; 1]" );
      ( "assoc list keeps duplicates in order",
        read (Oj_run.read_assoc_list Oj_run.read_string Oj_run.read_int) Check.pairs
          {| {"a": 1, "b": 3, "a" : 2}|},
        "a=1; b=3; a=2" );
      ( "assoc array",
        read (Oj_run.read_assoc_array Oj_run.read_string Oj_run.read_int)
          (fun a -> Check.pairs (Array.to_list a))
          {|{"x":1,"y":2,"z":3}|},
        "x=1; y=2; z=3" );
      ( "empty assoc array",
        read (Oj_run.read_assoc_array Oj_run.read_string Oj_run.read_int)
          (fun a -> string_of_int (Array.length a))
          " {}",
        "0" );
      ( "until field value",
        read
          (fun p lb ->
            Oj_run.read_until_field_value p lb;
            Oj_run.read_int p lb)
          string_of_int " :  4",
        "4" );
      ( "until field value without colon",
        Check.json_error (read Oj_run.read_until_field_value (fun () -> "") " 4"),
        "Json_error" );
      ( "write_int64 reads back",
        read Oj_run.read_int64 Int64.to_string (write Oj_run.write_int64 Int64.min_int ()),
        "-9223372036854775808" );
      ( "malformed list",
        Check.json_error (read (Oj_run.read_list Oj_run.read_int) Check.ints "[1,,2]"),
        "Json_error" );
    ]

(* A surrogate without its other half has no UTF-8 form: refused like yojson refuses a lone
   high one, wherever a string is read. *)
let () =
  let str = read Oj_run.read_string String.escaped and tree = read Oj_run.read_json json in
  let of_string = Oj_run.of_string Oj_run.read_int in
  Check.table "not JSON"
    [
      ("lone low surrogate", Check.json_error (str {|"\udc00"|}), "Json_error");
      ("lone high surrogate", Check.json_error (str {|"a\ud800"|}), "Json_error");
      ("low then high", Check.json_error (str {|"\udfff\ud800"|}), "Json_error");
      ("raw surrogate bytes", Check.json_error (str "\"\xed\xb0\x80\""), "Json_error");
      ("pair", str {|"\ud83d\ude00"|}, "\\240\\159\\152\\128");
      ("U+D7FF", str {|"\ud7ff"|}, "\\237\\159\\191");
      ("U+E000", str {|"\ue000"|}, "\\238\\128\\128");
      ("in a tree", Check.json_error (tree {|{"a":["\udc00"]}|}), "Json_error");
      ("in a member name", Check.json_error (tree {|{"\udc00":1}|}), "Json_error");
      ("whole text", (fun () -> string_of_int (of_string " 12 \n")), "12");
      ("junk after the value", Check.json_error (fun () -> string_of_int (of_string "12 x")), "Json_error");
      ("second value", Check.json_error (fun () -> string_of_int (of_string "1 2")), "Json_error");
      ("empty text", Check.json_error (fun () -> string_of_int (of_string "")), "Json_error");
    ]

let error_text msg = Printf.sprintf "exception Ormelgen_runtime.Oj_run.Error(%S)" msg
let fails ?fname ?lnum f = read ?fname ?lnum (fun p _ -> f p) (fun () -> "returned") ""

let () =
  Check.table "error reporters"
    [
      ("error has no position", (fun () -> Oj_run.error "plain"), error_text "plain");
      ("missing field, no file", fails ~lnum:7 (fun p -> Oj_run.missing_field p "id"), error_text "Line 7:\nMissing record field id");
      ( "missing field in a file",
        fails ~fname:"data.json" ~lnum:3 (fun p -> Oj_run.missing_field p "id"),
        error_text "File data.json, line 3:\nMissing record field id" );
      ( "invalid variant tag is quoted",
        fails (fun p -> Oj_run.invalid_variant_tag p {|a"b|}),
        error_text "Line 1:\nUnsupported variant \"a\\\"b\"" );
      ("one tuple field", fails (fun p -> Oj_run.missing_tuple_fields p 1 [ 0; 2 ]), error_text "Line 1:\nMissing tuple field 2");
      ("tuple fields", fails (fun p -> Oj_run.missing_tuple_fields p 2 [ 0; 1; 2; 3 ]), error_text "Line 1:\nMissing tuple fields 2, 3");
      ("no tuple field left", fails (fun p -> Oj_run.missing_tuple_fields p 1 [ 0 ]), error_text "Line 1:\nMissing tuple field ");
      ( "record fields",
        fails (fun p -> Oj_run.missing_fields p [| 1 |] [| "a"; "b"; "c" |]),
        error_text "Line 1:\nMissing record fields b, c" );
      ( "second word",
        fails (fun p -> Oj_run.missing_fields p [| 0x7fffffff; 0x7fffffff lxor (1 lsl 9) |] (Array.init 41 (Printf.sprintf "f%i"))),
        error_text "Line 1:\nMissing record field f40" );
      ( "bits beyond the names are ignored",
        fails (fun p -> Oj_run.missing_fields p [| 0b110; 0 |] [| "a"; "b" |]),
        error_text "Line 1:\nMissing record field a" );
    ]

(* The line in messages is the one the lexer has reached. *)
let () =
  let reader p lb =
    ignore (Oj_run.read_list Oj_run.read_int p lb);
    Oj_run.missing_field p "x"
  in
  Check.table "position"
    [ ("line reached", read ~fname:"in.json" reader (fun () -> "") "\n[1,\n2]", error_text "File in.json, line 3:\nMissing record field x") ]

(* The runtime reads the plain token forms itself and leaves the rest to yojson: every reader
   must agree with yojson's own (blanks, then yojson's function) on the value or the error, the
   position reached and the line count, on a whole-text buffer and on buffers that arrive a few
   bytes at a time, where tokens straddle refills. *)
let lexbufs =
  let trickle k text =
    let at = ref 0 in
    Lexing.from_function (fun b n ->
        let m = min (min k n) (String.length text - !at) in
        Bytes.blit_string text !at b 0 m;
        at := !at + m;
        m)
  in
  [ ("whole", fun text -> Lexing.from_string text); ("1 byte", trickle 1); ("3 bytes", trickle 3) ]

let run reader mk text =
  let p = Yojson.Safe.init_lexer () in
  let lb : Lexing.lexbuf = mk text in
  let value = Check.outcome (fun () -> reader p lb) in
  Printf.sprintf "%s at %i, line %i, bol %i" value (lb.lex_abs_pos + lb.lex_curr_pos) p.lnum p.bol

(* The first input, in its plain form or followed by more JSON, where the two readers differ. *)
let disagreement (fast, yojson) inputs =
  let differs text = List.exists (fun (_, mk) -> run fast mk text <> run yojson mk text) lexbufs in
  Check.first_bad differs (List.concat_map (fun t -> [ t; t ^ " ,1]" ]) inputs)

(* Yojson's reader as the runtime used to call it: blanks first. *)
let yojson read p lb =
  Yojson.Safe.read_space p lb;
  read p lb

let yojson_list read p lb = yojson (Yojson.Safe.read_list (yojson read)) p lb

(* A case of the table: [fast] and [slow] agree on every input, each shown by [show]. *)
let agree name show fast slow inputs =
  (name, (fun () -> disagreement ((fun p lb -> show (fast p lb)), fun p lb -> show (slow p lb)) inputs), "none")

(* The long run of lines moves a trickled buffer's contents, so that positions count from
   later than its start. *)
let blanks =
  [ ""; " "; "\n"; " \r\n\t"; "// note\n"; "/* a\nb */ "; "/ "; "/* open";
    String.concat "" (List.init 700 (fun _ -> " \n")) ]
let with_blanks texts = List.concat_map (fun b -> List.map (( ^ ) b) texts) blanks
let hex x = Printf.sprintf "%h" x
let all show l = String.concat "; " (List.map show l)

let () =
  let numbers =
    [ "0"; "-0"; "7"; "1."; "1e"; "1e+"; "01"; "-01"; "00"; "1.5e+3"; "1E5"; "2e-3"; "-"; ".5"; "1.e3";
      "1e5x"; "1.5.5"; "0x10"; "0.25"; "-12.75"; "NaN"; "Infinity"; "-Infinity"; {|"1.5"|}; {|"NaN"|};
      "1e22"; "1e23"; "1e-22"; "123456789012345e-22"; "123456789012345"; "1234567890123456";
      "9007199254740993"; "9007199254740993e1"; "9007199254740993.0"; "0.1"; "0.30000000000000004";
      "1.7976931348623157e308"; "1e309"; "4.9e-324"; "1e-400"; "1e99999"; "0.000001234"; "-0.0";
      "true"; "" ]
  in
  let ints =
    [ "0"; "-0"; "01"; "12.5"; "1e3"; "-"; "--1"; "4611686018427387903"; "4611686018427387904";
      "-4611686018427387904"; "-4611686018427387905"; "999999999999999999"; "1000000000000000000";
      "-999999999999999999"; "99999999999999999999999"; {|"12"|}; {|"-3"|}; "x"; "" ]
  in
  let strings =
    [ {|""|}; {|"abc"|}; {|"a\"b"|}; {|"a\\"|}; {|"\u00e9"|}; {|"\ud83d\ude00"|}; {|"\ud83d"|};
      {|"\ud83dx"|}; {|"\x"|}; {|"\u12"|}; "\"a\nb\""; "\"\xff\xfe\""; {|"open|}; {|"|}; "abc";
      "'x'"; "" ]
  in
  let bools = [ "true"; "false"; "truex"; "tru"; "fals"; {|"true"|}; {|"false"|}; {|"yes"|}; "TRUE"; "null"; "" ] in
  let lists =
    [ "[]"; "[ ]"; "[1,2,3]"; "[1 , 2 ,3 ]"; "[\n1,\n2\n]"; "[1,/* c */2]"; "[1,]"; "[,1]"; "[1 2]";
      "[1"; "[1,"; "["; "x"; "[1.5]"; {|["a"]|}; "" ]
  in
  let colons = [ ":1"; " : 1"; "\n:\n1"; "/* c */:/* d */1"; "1"; ";"; " "; "" ] in
  let until_value p lb =
    Oj_run.read_until_field_value p lb;
    Yojson.Safe.read_int p lb
  in
  let yojson_until_value p lb =
    Yojson.Safe.read_space p lb;
    Yojson.Safe.read_colon p lb;
    yojson Yojson.Safe.read_int p lb
  in
  let array_ints a = Check.ints (Array.to_list a) in
  Check.table "fast paths agree with yojson"
    [
      agree "number" hex Oj_run.read_number (yojson Yojson.Safe.read_number) (with_blanks numbers);
      agree "int" string_of_int Oj_run.read_int (yojson Yojson.Safe.read_int) (with_blanks ints);
      agree "string" String.escaped Oj_run.read_string (yojson Yojson.Safe.read_string) (with_blanks strings);
      agree "bool" string_of_bool Oj_run.read_bool (yojson Yojson.Safe.read_bool) (with_blanks bools);
      agree "list" Check.ints (Oj_run.read_list Oj_run.read_int) (yojson_list Yojson.Safe.read_int) (with_blanks lists);
      agree "array" array_ints
        (Oj_run.read_array Oj_run.read_int)
        (yojson (Yojson.Safe.read_array (yojson Yojson.Safe.read_int)))
        (with_blanks lists);
      agree "until field value" string_of_int until_value yojson_until_value (with_blanks colons);
    ];
  (* Random damage to a text of each kind finds the forms that the tables above miss. *)
  let damaged = Check.mutants 400 in
  let lists_of show read slow text = agree text (all show) (Oj_run.read_list read) (yojson_list slow) (damaged text) in
  Check.table "fast paths agree with yojson on damaged input"
    [
      lists_of hex Oj_run.read_number Yojson.Safe.read_number " [1.5e3, -0.25, 12, 0 ]";
      lists_of string_of_int Oj_run.read_int Yojson.Safe.read_int "[ 4611686018427387903,-12 ,0]";
      lists_of String.escaped Oj_run.read_string Yojson.Safe.read_string {|["ab", "c\"d\u00e9", ""]|};
      lists_of string_of_bool Oj_run.read_bool Yojson.Safe.read_bool "[true,\nfalse ]";
    ]

(* A normalize function that wraps the value in an array, and its inverse. *)
let wrap j = `List [ j ]
let unwrap = function `List [ j ] -> j | j -> j

let () =
  let ints_in_list = Oj_run.read_list Oj_run.read_int in
  let fail_after p lb =
    ignore (Oj_run.read_int p lb);
    Oj_run.missing_field p "x"
  in
  Check.table "adapters"
    [
      ("read through normalize", read (Oj_run.read_with_adapter wrap ints_in_list) Check.ints " 5", "[5]");
      ( "inner error at the line where the value ends",
        read (Oj_run.read_with_adapter unwrap fail_after) (fun () -> "") "\n[\n1\n]",
        error_text "Line 4:\nMissing record field x" );
      ( "write through restore",
        write (Oj_run.write_with_adapter unwrap (Oj_run.write_list (Oj_run.write_option int))) [ Some 1 ],
        {|<"Some":1>|} );
      ( "unparsable writer text",
        Check.json_error (write (Oj_run.write_with_adapter unwrap (fun ob () -> Buffer.add_string ob "[1,")) ()),
        "Json_error" );
    ];
  (* restore may return what only the extended syntax writes: the standard writer converts it
     or refuses it. *)
  let restored (name, tree, plain, std) =
    let through wrapper = Check.json_error (write (wrapper (fun _ -> tree) int) 0) in
    [
      (name, through Oj_run.write_with_adapter, plain);
      (name ^ ", standard", through Oj_run.write_std_with_adapter, std);
    ]
  in
  Check.table "adapters whose restore leaves standard JSON"
    (List.concat_map restored
       [
         ("tuple", `Tuple [ `Int 1; `Int 2 ], "(1,2)", "[1,2]");
         ("variant", `Variant ("A", Some (`Int 1)), {|<"A":1>|}, {|["A",1]|});
         ("variant without argument", `List [ `Variant ("B", None) ], {|[<"B">]|}, {|["B"]|});
         ("NaN", `List [ `Float Float.nan ], "[NaN]", "Json_error");
         ("infinity", `Assoc [ ("x", `Float Float.neg_infinity) ], {|{"x":-Infinity}|}, "Json_error");
         ("standard already", `List [ `Int 1; `Null ], "[1,null]", "[1,null]");
       ]);
  let ob = Buffer.create 16 in
  Buffer.add_string ob "kept";
  (try Oj_run.write_with_adapter unwrap (fun ob () -> Buffer.add_string ob "{") ob () with Yojson.Json_error _ -> ());
  Check.is_true "adapters" "failed write appends nothing" (Buffer.contents ob = "kept")

let () = Check.finish ()

exception Error of string

let error msg = raise (Error msg)

let error_at (p : Yojson.Safe.lexer_state) msg =
  match p.fname with
  | Some fname -> error (Printf.sprintf "File %s, line %i:\n%s" fname p.lnum msg)
  | None -> error (Printf.sprintf "Line %i:\n%s" p.lnum msg)

let iter_sep iter write ob xs =
  let first = ref true in
  iter
    (fun x ->
      if !first then first := false else Buffer.add_char ob ',';
      write ob x)
    xs

let write_seq iter opening closing write ob xs =
  Buffer.add_char ob opening;
  iter_sep iter write ob xs;
  Buffer.add_char ob closing

let write_pair write_key write_value ob (k, v) =
  write_key ob k;
  Buffer.add_char ob ':';
  write_value ob v

let write_list write ob l = write_seq List.iter '[' ']' write ob l
let write_array write ob a = write_seq Array.iter '[' ']' write ob a

let write_assoc_list write_key write_value ob l =
  write_seq List.iter '{' '}' (write_pair write_key write_value) ob l

let write_assoc_array write_key write_value ob a =
  write_seq Array.iter '{' '}' (write_pair write_key write_value) ob a

(* Native ints hold 63 bits: beyond 2^62 the rounded value would not fit. *)
let int_limit = 4611686018427387904.0

let write_float_as_int ob x =
  if x >= -.int_limit && x < int_limit then
    Yojson.Safe.write_int ob (truncate (if x >= 0. then x +. 0.5 else x -. 0.5))
  else
    match classify_float x with
    | FP_infinite -> error "Cannot convert inf or -inf into a JSON int"
    | FP_nan -> error "Cannot convert NaN into a JSON int"
    | _ -> Buffer.add_string ob (Printf.sprintf "%.0f" x)

let write_option write ob = function
  | None -> Buffer.add_string ob "<\"None\">"
  | Some x ->
      Buffer.add_string ob "<\"Some\":";
      write ob x;
      Buffer.add_char ob '>'

let write_std_option write ob = function
  | None -> Buffer.add_string ob "\"None\""
  | Some x ->
      Buffer.add_string ob "[\"Some\",";
      write ob x;
      Buffer.add_char ob ']'

let write_nullable write ob = function
  | None -> Buffer.add_string ob "null"
  | Some x -> write ob x

let write_int8 ob c = Yojson.Safe.write_int ob (Char.code c)
let write_int32 ob x = Buffer.add_string ob (Int32.to_string x)

let write_int64 ob x =
  Buffer.add_char ob '"';
  Buffer.add_string ob (Int64.to_string x);
  Buffer.add_char ob '"'

let after_space read p lb =
  Yojson.Safe.read_space p lb;
  read p lb

let read_null p lb = after_space Yojson.Safe.read_null p lb
let read_bool p lb = after_space Yojson.Safe.read_bool p lb
let read_int p lb = after_space Yojson.Safe.read_int p lb
let read_int8 p lb = after_space Yojson.Safe.read_int8 p lb
let read_int32 p lb = after_space Yojson.Safe.read_int32 p lb
let read_int64 p lb = after_space Yojson.Safe.read_int64 p lb
let read_number p lb = after_space Yojson.Safe.read_number p lb
let read_string p lb = after_space Yojson.Safe.read_string p lb
let read_json p lb = after_space Yojson.Safe.read_json p lb
let read_list read p lb = after_space (Yojson.Safe.read_list read) p lb
let read_array read p lb = after_space (Yojson.Safe.read_array read) p lb

(* The pairs of an object, last member first. *)
let read_assoc_rev read_key read_value p lb =
  let add acc k p lb = (k, read_value p lb) :: acc in
  after_space (Yojson.Safe.read_abstract_fields read_key add []) p lb

let read_assoc_list read_key read_value p lb =
  List.rev (read_assoc_rev read_key read_value p lb)

let read_assoc_array read_key read_value p lb =
  match read_assoc_rev read_key read_value p lb with
  | [] -> [||]
  | last :: rest ->
      let len = List.length rest + 1 in
      let a = Array.make len last in
      List.iteri (fun i x -> a.(len - 2 - i) <- x) rest;
      a

let read_until_field_value p lb =
  Yojson.Safe.read_space p lb;
  Yojson.Safe.read_colon p lb;
  Yojson.Safe.read_space p lb

let invalid_variant_tag p tag = error_at p (Printf.sprintf "Unsupported variant %S" tag)
let missing_field p name = error_at p ("Missing record field " ^ name)

let plural = function _ :: _ :: _ -> "s" | _ -> ""

let missing_tuple_fields p len required =
  let missing = List.filter (fun i -> i >= len) required in
  error_at p
    (Printf.sprintf "Missing tuple field%s %s" (plural missing)
       (String.concat ", " (List.map string_of_int missing)))

let is_set bits i = bits.(i / 31) land (1 lsl (i mod 31)) <> 0

let missing_fields p bits names =
  let missing = ref [] in
  for i = Array.length names - 1 downto 0 do
    if not (is_set bits i) then missing := names.(i) :: !missing
  done;
  error_at p
    (Printf.sprintf "Missing record field%s %s" (plural !missing)
       (String.concat ", " !missing))

let write_with_adapter restore write ob x =
  let buf = Buffer.create 1024 in
  write buf x;
  let tree = Yojson.Safe.from_string (Buffer.contents buf) in
  Yojson.Safe.write_json ob (restore tree)

let read_with_adapter normalize read p lb =
  let tree = Yojson.Safe.read_json p lb in
  let text = Yojson.Safe.to_string ~len:256 (normalize tree) in
  read p (Lexing.from_string text)

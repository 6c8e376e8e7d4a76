exception Error of string

let error msg = raise (Error msg)

let located (p : Yojson.Safe.lexer_state) msg =
  match p.fname with
  | Some fname -> Printf.sprintf "File %s, line %i:\n%s" fname p.lnum msg
  | None -> Printf.sprintf "Line %i:\n%s" p.lnum msg

let error_at p msg = error (located p msg)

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

(* Float.round takes halves away from zero exactly; adding 0.5 first would round the sum too,
   which moves 2^52 + 1 to 2^52 + 2 and the largest double below 0.5 to 1. *)
let write_float_as_int ob x =
  if x >= -.int_limit && x < int_limit then Yojson.Safe.write_int ob (truncate (Float.round x))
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

(* Rounding to fewer digits can carry a finite value past the largest float: max_float at 3
   digits is 1.8e+308, which reads back as infinity. Such a value is written in full; below
   1e308 no rounding can overflow. *)
let write_prec full rounded prec ob x =
  if
    Float.abs x >= 1e308 && Float.is_finite x
    && not (Float.is_finite (float_of_string (Printf.sprintf "%.*g" prec x)))
  then full ob x
  else rounded prec ob x

let write_float_prec prec ob x =
  write_prec Yojson.Safe.write_float Yojson.Safe.write_float_prec prec ob x

let write_std_float_prec prec ob x =
  write_prec Yojson.Safe.write_std_float Yojson.Safe.write_std_float_prec prec ob x

let write_int8 ob c = Yojson.Safe.write_int ob (Char.code c)
let write_int32 ob x = Buffer.add_string ob (Int32.to_string x)

let write_int64 ob x =
  Buffer.add_char ob '"';
  Buffer.add_string ob (Int64.to_string x);
  Buffer.add_char ob '"'

(* Fast paths over the lexing buffer. yojson's lexer spends a table-driven engine call on every
   token, which is most of a generated reader's time; the plain forms of blanks, separators,
   ints, numbers, booleans and strings are read here instead, straight from the buffer. Anything
   else (a comment, an escape, a quoted number, a token that may go on past the end of the
   buffer, malformed input) is left where it starts and handed to yojson's function of the same
   name, so what is accepted, every value and every error stay yojson's. *)

(* The first position from [i] that holds no blank, counting the lines passed. *)
let rec skip (p : Yojson.Safe.lexer_state) (lb : Lexing.lexbuf) i =
  if i >= lb.lex_buffer_len then i
  else
    match Bytes.unsafe_get lb.lex_buffer i with
    | ' ' | '\t' | '\r' -> skip p lb (i + 1)
    | '\n' ->
        p.lnum <- p.lnum + 1;
        p.bol <- lb.lex_abs_pos + i + 1;
        skip p lb (i + 1)
    | _ -> i

let skip_blanks p (lb : Lexing.lexbuf) =
  let i = skip p lb lb.lex_curr_pos in
  lb.lex_start_pos <- i;
  lb.lex_curr_pos <- i;
  (* A comment, or the end of the buffer that a refill may extend. *)
  if i >= lb.lex_buffer_len || Bytes.unsafe_get lb.lex_buffer i = '/' then
    Yojson.Safe.read_space p lb

(* Consumes the token from the current position to [stop] (excluded). *)
let take (lb : Lexing.lexbuf) stop =
  lb.lex_start_pos <- lb.lex_curr_pos;
  lb.lex_curr_pos <- stop

(* Whether the next character is [c], known without a refill. *)
let next_is (lb : Lexing.lexbuf) c =
  lb.lex_curr_pos < lb.lex_buffer_len && Bytes.unsafe_get lb.lex_buffer lb.lex_curr_pos = c

let is_digit c = c >= '0' && c <= '9'

(* The end of the run of digits from [i], or -1 when the run reaches the end of the buffer. *)
let rec digits_end buf len i =
  if i >= len then -1
  else if is_digit (Bytes.unsafe_get buf i) then digits_end buf len (i + 1)
  else i

let rec digits_value buf i stop n =
  if i >= stop then n
  else digits_value buf (i + 1) stop ((10 * n) + Char.code (Bytes.unsafe_get buf i) - 48)

(* The end of the integer part of a number from [first] (after any minus sign), or -1 when
   yojson must decide: a leading zero is a number of its own, as in yojson's grammar. *)
let int_part_end buf len first =
  if first >= len then -1
  else
    match Bytes.unsafe_get buf first with
    | '0' -> first + 1
    | '1' .. '9' -> digits_end buf len (first + 1)
    | _ -> -1

let after_space read p lb =
  skip_blanks p lb;
  read p lb

(* Eighteen digits cannot overflow a native int; longer runs are yojson's to check. *)
let read_int p lb =
  skip_blanks p lb;
  let buf = lb.lex_buffer and len = lb.lex_buffer_len and start = lb.lex_curr_pos in
  let negative = next_is lb '-' in
  let first = if negative then start + 1 else start in
  let stop = int_part_end buf len first in
  if stop < 0 || stop - first > 18 then Yojson.Safe.read_int p lb
  else (
    take lb stop;
    let n = digits_value buf first stop 0 in
    if negative then -n else n)

(* Powers of ten that a double holds exactly. *)
let exact_powers = Array.init 23 (fun i -> float_of_string ("1e" ^ string_of_int i))

(* A decimal number of at most 15 digits and a power of ten up to 22 converts with one
   correctly rounded operation on two exact doubles, the result that float_of_string gives. *)
let number_value buf start int_first int_stop frac_stop exp_value stop =
  let frac_digits = if frac_stop > int_stop then frac_stop - int_stop - 1 else 0 in
  let exp10 = exp_value - frac_digits in
  if int_stop - int_first + frac_digits > 15 || exp10 < -22 || exp10 > 22 then
    float_of_string (Bytes.sub_string buf start (stop - start))
  else
    let m = digits_value buf int_first int_stop 0 in
    let m = if frac_digits > 0 then digits_value buf (int_stop + 1) frac_stop m else m in
    let x =
      if exp10 >= 0 then float_of_int m *. exact_powers.(exp10)
      else float_of_int m /. exact_powers.(-exp10)
    in
    if start < int_first then -.x else x

(* The number grammar of yojson: -? (0 | [1-9][0-9]* ) (. [0-9]+)? ([eE] [+-]? [0-9]+)?, the
   longest match; a fraction or exponent without digits is not part of the number. *)
let read_number p lb =
  skip_blanks p lb;
  let buf = lb.lex_buffer and len = lb.lex_buffer_len and start = lb.lex_curr_pos in
  let int_first = if next_is lb '-' then start + 1 else start in
  let int_stop = int_part_end buf len int_first in
  (* Each optional part ends at -1 (yojson must decide) or where the number goes on. *)
  let frac_stop =
    if int_stop < 0 || int_stop + 1 >= len then -1
    else if Bytes.unsafe_get buf int_stop = '.' && is_digit (Bytes.unsafe_get buf (int_stop + 1))
    then digits_end buf len (int_stop + 1)
    else int_stop
  in
  let exp_first =
    if frac_stop < 0 || frac_stop + 2 >= len then -1
    else
      match Bytes.unsafe_get buf frac_stop with
      | 'e' | 'E' -> (
          match Bytes.unsafe_get buf (frac_stop + 1) with
          | '+' | '-' ->
              if is_digit (Bytes.unsafe_get buf (frac_stop + 2)) then frac_stop + 2 else frac_stop
          | c -> if is_digit c then frac_stop + 1 else frac_stop)
      | _ -> frac_stop
  in
  let stop =
    if exp_first < 0 || exp_first = frac_stop then exp_first else digits_end buf len exp_first
  in
  (* Exponents of more than four digits are float_of_string's to saturate. *)
  if stop < 0 || stop - exp_first > 4 then Yojson.Safe.read_number p lb
  else
    let exp_value =
      if exp_first = frac_stop then 0
      else
        let e = digits_value buf exp_first stop 0 in
        if Bytes.unsafe_get buf (exp_first - 1) = '-' then -e else e
    in
    take lb stop;
    number_value buf start int_first int_stop frac_stop exp_value stop

let rec has_word buf start word i =
  i >= String.length word
  || Bytes.unsafe_get buf (start + i) = String.unsafe_get word i
     && has_word buf start word (i + 1)

(* Whether [word] comes next, read if so. *)
let take_word (lb : Lexing.lexbuf) word =
  let start = lb.lex_curr_pos and n = String.length word in
  start + n <= lb.lex_buffer_len
  && has_word lb.lex_buffer start word 0
  &&
  (take lb (start + n);
   true)

let read_bool p lb =
  skip_blanks p lb;
  if take_word lb "true" then true
  else if take_word lb "false" then false
  else Yojson.Safe.read_bool p lb

(* UTF-8 has no code for U+D800 to U+DFFF: yojson refuses an escaped high surrogate without its
   low half, but decodes a lone escaped low surrogate to the bytes ED B0..BF xx, which are not
   UTF-8, so that a text written from the value would not be JSON. Both halves are refused
   alike, also as raw bytes. *)
let rec surrogate_at s i =
  match String.index_from_opt s i '\xed' with
  | None -> false
  | Some j -> (j + 1 < String.length s && s.[j + 1] >= '\xa0') || surrogate_at s (j + 1)

let refuse_surrogates p s =
  if surrogate_at s 0 then
    raise (Yojson.Json_error (located p "Lone surrogate (U+D800 to U+DFFF) in a JSON string"));
  s

(* The closing quote of a string without escapes, or -1. The lead byte of a surrogate's
   encoding also leaves the string to the checked path. *)
let rec closing_quote buf len i =
  if i >= len then -1
  else
    match Bytes.unsafe_get buf i with
    | '"' -> i
    | '\\' | '\xed' -> -1
    | _ -> closing_quote buf len (i + 1)

(* A string without escapes is copied out in one piece. *)
let read_string p lb =
  skip_blanks p lb;
  let buf = lb.lex_buffer and start = lb.lex_curr_pos in
  let stop = if next_is lb '"' then closing_quote buf lb.lex_buffer_len (start + 1) else -1 in
  if stop < 0 then refuse_surrogates p (Yojson.Safe.read_string p lb)
  else (
    take lb (stop + 1);
    Bytes.sub_string buf (start + 1) (stop - start - 1))

let read_null p lb = after_space Yojson.Safe.read_null p lb
let read_int8 p lb = after_space Yojson.Safe.read_int8 p lb
let read_int32 p lb = after_space Yojson.Safe.read_int32 p lb
let read_int64 p lb = after_space Yojson.Safe.read_int64 p lb
(* The strings of an untyped value, member names included, under the rule of [read_string]. *)
let rec check_tree p (x : Yojson.Safe.t) =
  match x with
  | `String s -> ignore (refuse_surrogates p s)
  | `List l | `Tuple l -> List.iter (check_tree p) l
  | `Assoc l ->
      List.iter
        (fun (k, v) ->
          ignore (refuse_surrogates p k);
          check_tree p v)
        l
  | `Variant (k, v) -> (
      ignore (refuse_surrogates p k);
      match v with Some v -> check_tree p v | None -> ())
  | `Null | `Bool _ | `Int _ | `Intlit _ | `Float _ -> ()

let read_json p lb =
  let x = after_space Yojson.Safe.read_json p lb in
  check_tree p x;
  x

(* The bracket that ends an array, the comma between two elements. *)
let read_array_end lb =
  if next_is lb ']' then (
    take lb (lb.lex_curr_pos + 1);
    raise Yojson.End_of_array)
  else if lb.lex_curr_pos >= lb.lex_buffer_len then Yojson.Safe.read_array_end lb

let read_array_sep p lb =
  if next_is lb ',' then take lb (lb.lex_curr_pos + 1)
  else if next_is lb ']' then (
    take lb (lb.lex_curr_pos + 1);
    raise Yojson.End_of_array)
  else Yojson.Safe.read_array_sep p lb

(* The elements of an array, last first: yojson's loop, with its brackets and commas read by
   the fast paths. *)
let read_list_rev read p lb =
  skip_blanks p lb;
  if not (next_is lb '[') then Yojson.Safe.read_list_rev read p lb
  else (
    take lb (lb.lex_curr_pos + 1);
    let acc = ref [] in
    try
      skip_blanks p lb;
      read_array_end lb;
      acc := read p lb :: !acc;
      while true do
        skip_blanks p lb;
        read_array_sep p lb;
        skip_blanks p lb;
        acc := read p lb :: !acc
      done;
      assert false
    with Yojson.End_of_array -> !acc)

let read_list read p lb = List.rev (read_list_rev read p lb)

let array_of_rev_list = function
  | [] -> [||]
  | last :: rest ->
      let len = List.length rest + 1 in
      let a = Array.make len last in
      List.iteri (fun i x -> a.(len - 2 - i) <- x) rest;
      a

let read_array read p lb = array_of_rev_list (read_list_rev read p lb)

(* The pairs of an object, last member first. *)
let read_assoc_rev read_key read_value p lb =
  let add acc k p lb = (k, read_value p lb) :: acc in
  after_space (Yojson.Safe.read_abstract_fields read_key add []) p lb

let read_assoc_list read_key read_value p lb =
  List.rev (read_assoc_rev read_key read_value p lb)

let read_assoc_array read_key read_value p lb =
  array_of_rev_list (read_assoc_rev read_key read_value p lb)

let read_end p lb =
  Yojson.Safe.read_space p lb;
  if not (Yojson.Safe.read_eof lb) then
    raise (Yojson.Json_error "Junk after end of JSON value")

let of_string read s =
  let p = Yojson.Safe.init_lexer () and lb = Lexing.from_string s in
  let x = read p lb in
  read_end p lb;
  x

let read_until_field_value p lb =
  skip_blanks p lb;
  if next_is lb ':' then take lb (lb.lex_curr_pos + 1) else Yojson.Safe.read_colon p lb;
  skip_blanks p lb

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

let write_restored write_json restore write ob x =
  let buf = Buffer.create 1024 in
  write buf x;
  let tree = Yojson.Safe.from_string (Buffer.contents buf) in
  write_json ob (restore tree)

let write_with_adapter restore write ob x = write_restored Yojson.Safe.write_json restore write ob x

(* restore may build any tree, tuples, variants and NaN included: standard JSON needs yojson's
   standard writer, which converts the first two and refuses the third. *)
let write_std_with_adapter restore write ob x =
  write_restored Yojson.Safe.write_std_json restore write ob x

let read_with_adapter normalize read p lb =
  let tree = Yojson.Safe.read_json p lb in
  let text = Yojson.Safe.to_string ~len:256 (normalize tree) in
  read p (Lexing.from_string text)

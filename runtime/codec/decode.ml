type json = Codec_json.t
type 'a t = json -> 'a

exception Decode_error of string

let fail expected (json : json) =
  raise (Decode_error (Printf.sprintf "Expected %s, got %s" expected (Yojson.Safe.to_string json)))

let unit = function `Null -> () | j -> fail "null" j
let bool = function `Bool b -> b | j -> fail "a boolean" j
let int = function `Int i -> i | j -> fail "an integer" j
let char = function `Int i when i >= 0 && i <= 255 -> Char.chr i | j -> fail "an integer from 0 to 255" j

let is_decimal s =
  let digits = if String.length s > 0 && s.[0] = '-' then String.sub s 1 (String.length s - 1) else s in
  digits <> "" && String.for_all (function '0' .. '9' -> true | _ -> false) digits

(* Also the quoted decimal form, in which the JSON writers put 64-bit integers. *)
let integer name of_string (json : json) =
  let text =
    match json with
    | `Int i -> Some (string_of_int i)
    | `Intlit s -> Some s
    | `String s when is_decimal s -> Some s
    | _ -> None
  in
  match Option.bind text of_string with Some x -> x | None -> fail name json

let int32 = integer "a 32-bit integer" Int32.of_string_opt
let int64 = integer "a 64-bit integer" Int64.of_string_opt
let float = function `Float x -> x | `Int i -> float_of_int i | j -> fail "a number" j
let string = function `String s -> s | j -> fail "a string" j

let enum cases (json : json) =
  let case name j =
    match List.assoc_opt name cases with Some c -> c | None -> fail "a known constructor" j
  in
  match json with
  | `String name -> (
      match case name json with `Single x -> x | `Decode _ -> fail "a constructor with argument" json)
  | `List [ `String name; arg ] -> (
      match case name json with `Decode d -> d arg | `Single _ -> fail "a constructor without argument" json)
  | j -> fail "a constructor" j

let make f = f
let decode d json = d json

let member name = function
  | `Assoc members -> List.assoc_opt name members
  | j -> fail "an object" j

let field name d json =
  match member name json with Some v -> d v | None -> fail ("a member " ^ name) json

let fieldOptional name d json =
  match member name json with None | Some `Null -> None | Some v -> Some (d v)

let fieldDefault name default d json = Option.value (fieldOptional name d json) ~default
let tuple1 da = function `List [ a ] -> da a | j -> fail "a tuple of 1" j
let tuple2 da db = function `List [ a; b ] -> (da a, db b) | j -> fail "a pair" j
let tuple3 da db dc = function `List [ a; b; c ] -> (da a, db b, dc c) | j -> fail "a triple" j

let tuple4 da db dc dd = function
  | `List [ a; b; c; d ] -> (da a, db b, dc c, dd d)
  | j -> fail "a tuple of 4" j

let tuple5 da db dc dd de = function
  | `List [ a; b; c; d; e ] -> (da a, db b, dc c, dd d, de e)
  | j -> fail "a tuple of 5" j

let tuple6 da db dc dd de df = function
  | `List [ a; b; c; d; e; f ] -> (da a, db b, dc c, dd d, de e, df f)
  | j -> fail "a tuple of 6" j

let tuple7 da db dc dd de df dg = function
  | `List [ a; b; c; d; e; f; g ] -> (da a, db b, dc c, dd d, de e, df f, dg g)
  | j -> fail "a tuple of 7" j

let tuple8 da db dc dd de df dg dh = function
  | `List [ a; b; c; d; e; f; g; h ] -> (da a, db b, dc c, dd d, de e, df f, dg g, dh h)
  | j -> fail "a tuple of 8" j

(* Mapped through List.rev_map, which takes constant stack on long arrays. *)
let list d = function `List l -> List.rev (List.rev_map d l) | j -> fail "an array" j
let array d json = Array.of_list (list d json)

let obj_list d = function
  | `Assoc members -> List.rev (List.rev_map (fun (k, v) -> (k, d v)) members)
  | j -> fail "an object" j

let obj_array d json = Array.of_list (obj_list d json)

let option_as_constr d =
  enum [ ("None", `Single None); ("Some", `Decode (fun j -> Some (d j))) ]

let nullable d = function `Null -> None | j -> Some (d j)
let map f d json = f (d json)
let adapter normalize d json = d (normalize json)

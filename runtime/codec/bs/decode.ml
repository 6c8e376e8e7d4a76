(* The codec library over Js.Json, for builds with bsc, with the interface of ../decode.mli.
   JavaScript has one number type: an int is a number without a fraction in 32-bit range. *)
type json = Codec_json.t
type 'a t = json -> 'a

exception Decode_error of string

let fail expected json =
  raise (Decode_error ("Expected " ^ expected ^ ", got " ^ Js.Json.stringify json))

let number expected json =
  match Js.Json.decodeNumber json with Some x -> x | None -> fail expected json

let unit json = if Js.Json.test json Js.Json.Null then () else fail "null" json

let bool json =
  match Js.Json.decodeBoolean json with Some b -> b | None -> fail "a boolean" json

let integer_in expected low high json =
  let x = number expected json in
  if Js.Float.isFinite x && Js.Math.floor_float x = x && x >= low && x <= high then x
  else fail expected json

let int json = int_of_float (integer_in "an integer" (-2147483648.) 2147483647. json)
let char json = Char.chr (int_of_float (integer_in "an integer from 0 to 255" 0. 255. json))

let is_decimal s = Js.Re.test_ [%re "/^-?[0-9]+$/"] s

(* Also the quoted decimal form, in which a 64-bit integer too large for a JavaScript number
   travels. *)
let integer expected low high of_float of_string json =
  match Js.Json.decodeString json with
  | Some s when is_decimal s -> ( try of_string s with Failure _ -> fail expected json)
  | _ -> of_float (integer_in expected low high json)

let int32 = integer "a 32-bit integer" (-2147483648.) 2147483647. Int32.of_float Int32.of_string

let int64 =
  integer "a 64-bit integer" (-9007199254740991.) 9007199254740991. Int64.of_float Int64.of_string

let float = number "a number"

let string json =
  match Js.Json.decodeString json with Some s -> s | None -> fail "a string" json

let enum cases json =
  let case name =
    match List.assoc name cases with c -> c | exception Not_found -> fail "a known constructor" json
  in
  match Js.Json.classify json with
  | Js.Json.JSONString name -> (
      match case name with `Single x -> x | `Decode _ -> fail "a constructor with argument" json)
  | Js.Json.JSONArray [| name; arg |] -> (
      match Js.Json.decodeString name with
      | Some name -> (
          match case name with
          | `Decode d -> d arg
          | `Single _ -> fail "a constructor without argument" json)
      | None -> fail "a constructor" json)
  | _ -> fail "a constructor" json

let make f = f
let decode d json = d json

let members json =
  match Js.Json.decodeObject json with Some o -> o | None -> fail "an object" json

let field name d json =
  match Js.Dict.get (members json) name with
  | Some v -> d v
  | None -> fail ("a member " ^ name) json

let fieldOptional name d json =
  match Js.Dict.get (members json) name with
  | Some v when not (Js.Json.test v Js.Json.Null) -> Some (d v)
  | _ -> None

let fieldDefault name default d json =
  match fieldOptional name d json with Some x -> x | None -> default

let cells n json =
  match Js.Json.decodeArray json with
  | Some a when Array.length a = n -> a
  | _ -> fail ("an array of " ^ string_of_int n) json

let tuple1 da json = da (cells 1 json).(0)

let tuple2 da db json =
  let c = cells 2 json in
  (da c.(0), db c.(1))

let tuple3 da db dc json =
  let c = cells 3 json in
  (da c.(0), db c.(1), dc c.(2))

let tuple4 da db dc dd json =
  let c = cells 4 json in
  (da c.(0), db c.(1), dc c.(2), dd c.(3))

let tuple5 da db dc dd de json =
  let c = cells 5 json in
  (da c.(0), db c.(1), dc c.(2), dd c.(3), de c.(4))

let tuple6 da db dc dd de df json =
  let c = cells 6 json in
  (da c.(0), db c.(1), dc c.(2), dd c.(3), de c.(4), df c.(5))

let tuple7 da db dc dd de df dg json =
  let c = cells 7 json in
  (da c.(0), db c.(1), dc c.(2), dd c.(3), de c.(4), df c.(5), dg c.(6))

let tuple8 da db dc dd de df dg dh json =
  let c = cells 8 json in
  (da c.(0), db c.(1), dc c.(2), dd c.(3), de c.(4), df c.(5), dg c.(6), dh c.(7))

let array d json =
  match Js.Json.decodeArray json with Some a -> Array.map d a | None -> fail "an array" json

let list d json = Array.to_list (array d json)
let obj_array d json = Array.map (fun (k, v) -> (k, d v)) (Js.Dict.entries (members json))
let obj_list d json = Array.to_list (obj_array d json)

let option_as_constr d =
  enum [ ("None", `Single None); ("Some", `Decode (fun j -> Some (d j))) ]

let nullable d json = if Js.Json.test json Js.Json.Null then None else Some (d json)
let map f d json = f (d json)
let adapter normalize d json = d (normalize json)

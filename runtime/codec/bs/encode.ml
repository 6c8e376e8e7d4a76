(* The codec library over Js.Json, for builds with bsc, with the interface of ../encode.mli. *)
type json = Codec_json.t
type 'a t = 'a -> json
type field = (string * json) option

let unit () = Js.Json.null
let bool = Js.Json.boolean
let int i = Js.Json.number (float_of_int i)
let char c = int (Char.code c)
let int32 i = Js.Json.number (Int32.to_float i)

(* A JavaScript number holds integers exactly up to 2^53; larger ones go as decimal text, which
   the decoder reads back. *)
let int64 i =
  let x = Int64.to_float i in
  if Js.Math.abs_float x <= 9007199254740991. then Js.Json.number x
  else Js.Json.string (Int64.to_string i)

let float = Js.Json.number
let string = Js.Json.string
let make f = f

let obj fields =
  let dict = Js.Dict.empty () in
  List.iter (function Some (name, v) -> Js.Dict.set dict name v | None -> ()) fields;
  Js.Json.object_ dict

let field encode ~name x = Some (name, encode x)
let field_o encode ~name = function Some x -> Some (name, encode x) | None -> None
let constr0 name = Js.Json.string name
let constr1 name encode x = Js.Json.array [| Js.Json.string name; encode x |]
let tuple1 ea a = Js.Json.array [| ea a |]
let tuple2 ea eb (a, b) = Js.Json.array [| ea a; eb b |]
let tuple3 ea eb ec (a, b, c) = Js.Json.array [| ea a; eb b; ec c |]
let tuple4 ea eb ec ed (a, b, c, d) = Js.Json.array [| ea a; eb b; ec c; ed d |]
let tuple5 ea eb ec ed ee (a, b, c, d, e) = Js.Json.array [| ea a; eb b; ec c; ed d; ee e |]

let tuple6 ea eb ec ed ee ef (a, b, c, d, e, f) =
  Js.Json.array [| ea a; eb b; ec c; ed d; ee e; ef f |]

let tuple7 ea eb ec ed ee ef eg (a, b, c, d, e, f, g) =
  Js.Json.array [| ea a; eb b; ec c; ed d; ee e; ef f; eg g |]

let tuple8 ea eb ec ed ee ef eg eh (a, b, c, d, e, f, g, h) =
  Js.Json.array [| ea a; eb b; ec c; ed d; ee e; ef f; eg g; eh h |]

let array encode a = Js.Json.array (Array.map encode a)
let list encode l = array encode (Array.of_list l)

let option_as_constr encode = function
  | None -> constr0 "None"
  | Some x -> constr1 "Some" encode x

let nullable encode = function None -> Js.Json.null | Some x -> encode x
let contramap unwrap encode x = encode (unwrap x)
let adapter restore encode x = restore (encode x)

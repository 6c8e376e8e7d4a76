type json = Codec_json.t
type 'a t = 'a -> json
type field = (string * json) option

let unit () = `Null
let bool b = `Bool b
let int i = `Int i
let char c = `Int (Char.code c)
let int32 i = `Intlit (Int32.to_string i)
let int64 i = `Intlit (Int64.to_string i)
let float x = `Float x
let string s = `String s
let make f = f
let obj fields = `Assoc (List.filter_map Fun.id fields)
let field encode ~name x = Some (name, encode x)
let field_o encode ~name = Option.map (fun x -> (name, encode x))
let constr0 name = `String name
let constr1 name encode x = `List [ `String name; encode x ]
let tuple1 ea a = `List [ ea a ]
let tuple2 ea eb (a, b) = `List [ ea a; eb b ]
let tuple3 ea eb ec (a, b, c) = `List [ ea a; eb b; ec c ]
let tuple4 ea eb ec ed (a, b, c, d) = `List [ ea a; eb b; ec c; ed d ]
let tuple5 ea eb ec ed ee (a, b, c, d, e) = `List [ ea a; eb b; ec c; ed d; ee e ]
let tuple6 ea eb ec ed ee ef (a, b, c, d, e, f) = `List [ ea a; eb b; ec c; ed d; ee e; ef f ]

let tuple7 ea eb ec ed ee ef eg (a, b, c, d, e, f, g) =
  `List [ ea a; eb b; ec c; ed d; ee e; ef f; eg g ]

let tuple8 ea eb ec ed ee ef eg eh (a, b, c, d, e, f, g, h) =
  `List [ ea a; eb b; ec c; ed d; ee e; ef f; eg g; eh h ]
(* Mapped through List.rev_map, which takes constant stack on long lists. *)
let list encode l = `List (List.rev (List.rev_map encode l))
let array encode a = list encode (Array.to_list a)

let option_as_constr encode = function
  | None -> constr0 "None"
  | Some x -> constr1 "Some" encode x

let nullable encode = function None -> `Null | Some x -> encode x
let contramap unwrap encode x = encode (unwrap x)
let adapter restore encode x = restore (encode x)

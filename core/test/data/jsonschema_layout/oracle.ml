(* Renders a JSON document read on standard input with the layout of yojson's pretty printer
   on the easy-format library: the reference for the <case>.out files beside it.
     ocamlfind ocamlopt -package yojson,easy-format -linkpkg oracle.ml -o oracle
     for f in *.json; do ./oracle < $f > ${f%.json}.out; done *)
let rec format (x : Yojson.Safe.t) =
  let atom s = Easy_format.Atom (s, Easy_format.atom) in
  match x with
  | `Null -> atom "null"
  | `Bool b -> atom (if b then "true" else "false")
  | `Int i -> atom (string_of_int i)
  | `String _ -> atom (Yojson.Safe.to_string x)
  | `List [] -> atom "[]"
  | `List l -> Easy_format.List (("[", ",", "]", Easy_format.list), List.map format l)
  | `Assoc [] -> atom "{}"
  | `Assoc l ->
      Easy_format.List
        (("{", ",", "}", Easy_format.list),
         List.map
           (fun (k, v) ->
             Easy_format.Label
               ((atom (Yojson.Safe.to_string (`String k) ^ ":"), Easy_format.label), format v))
           l)
  | _ -> failwith "unsupported"

let () =
  let doc = Yojson.Safe.from_channel stdin in
  print_string (Easy_format.Pretty.to_string (format doc))

(* Adapters whose restore returns what only Yojson's extended syntax holds; normalize takes back
   that form and the standard one. *)

(* Each tag of [ Pair | Tagged | Nan ] becomes a tuple, a variant or NaN. *)
module Sum = struct
  let normalize = function
    | `Tuple [ `Int 1; `Int 2 ] | `List [ `Int 1; `Int 2 ] -> `String "Pair"
    | `Variant ("A", Some (`Int 1)) | `List [ `String "A"; `Int 1 ] -> `String "Tagged"
    | `Float f when Float.is_nan f -> `String "Nan"
    | j -> j

  (* The writer's tag is a string in standard JSON, a variant without argument otherwise. *)
  let restore j =
    match j with
    | `String t | `Variant (t, None) -> (
        match t with
        | "Pair" -> `Tuple [ `Int 1; `Int 2 ]
        | "Tagged" -> `Variant ("A", Some (`Int 1))
        | "Nan" -> `Float Float.nan
        | _ -> j)
    | j -> j
end

(* A record { x; y } becomes the tuple (x, y). *)
module Record = struct
  let normalize = function
    | `Tuple [ x; y ] | `List [ x; y ] -> `Assoc [ ("x", x); ("y", y) ]
    | j -> j

  let restore = function `Assoc [ ("x", x); ("y", y) ] -> `Tuple [ x; y ] | j -> j
end

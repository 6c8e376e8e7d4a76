(* The module of the abstract type bag: a list, validated element by element, and the checks
   that the schema's annotations name. *)

type 'a bag = 'a list

let validate_bag validate_elt path l =
  let rec go i = function
    | [] -> None
    | x :: rest -> (
        match validate_elt (`Index i :: path) x with Some _ as e -> e | None -> go (i + 1) rest)
  in
  go 0 l

let positive n = n > 0
let short s = String.length s <= 3

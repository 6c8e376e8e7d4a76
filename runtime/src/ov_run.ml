let validate_list validate path l =
  let rec from i = function
    | [] -> None
    | x :: rest -> (
        match validate (`Index i :: path) x with
        | Some _ as err -> err
        | None -> from (i + 1) rest)
  in
  from 0 l

let validate_array validate path a =
  let rec from i =
    if i = Array.length a then None
    else
      match validate (`Index i :: path) a.(i) with
      | Some _ as err -> err
      | None -> from (i + 1)
  in
  from 0

let validate_option validate path = function
  | None -> None
  | Some x -> validate path x

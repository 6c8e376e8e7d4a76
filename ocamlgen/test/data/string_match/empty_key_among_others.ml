fun s pos len ->
  if pos < 0 || len < 0 || pos + len > String.length s then
    invalid_arg "out-of-bounds substring position or length";
  match len with
    | 0 -> (
        1
      )
    | 1 -> (
        match String.unsafe_get s pos with
          | 'a' -> (
              2
            )
          | 'b' -> (
              0
            )
          | _ -> (
              E
            )
      )
    | _ -> (
        E
      )

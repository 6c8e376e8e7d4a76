fun s pos len ->
  if pos < 0 || len < 0 || pos + len > String.length s then
    invalid_arg "out-of-bounds substring position or length";
  match len with
    | 1 -> (
        if String.unsafe_get s pos = 'b' then (
          2
        )
        else (
          f
  x
        )
      )
    | 2 -> (
        if String.unsafe_get s pos = 'a' then (
          match String.unsafe_get s (pos+1) with
            | 'b' -> (
                0
              )
            | 'c' -> (
                1
              )
            | _ -> (
                f
  x
              )
        )
        else (
          f
  x
        )
      )
    | _ -> (
        f
  x
      )

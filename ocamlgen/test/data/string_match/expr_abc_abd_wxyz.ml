fun s pos len ->
  if pos < 0 || len < 0 || pos + len > String.length s then
    invalid_arg "out-of-bounds substring position or length";
  match len with
    | 3 -> (
        if String.unsafe_get s pos = 'a' && String.unsafe_get s (pos+1) = 'b' then (
          match String.unsafe_get s (pos+2) with
            | 'c' -> (
                0
              )
            | 'd' -> (
                1
              )
            | _ -> (
                -1
              )
        )
        else (
          -1
        )
      )
    | 4 -> (
        if String.unsafe_get s pos = 'w' && String.unsafe_get s (pos+1) = 'x' && String.unsafe_get s (pos+2) = 'y' && String.unsafe_get s (pos+3) = 'z' then (
          2
        )
        else (
          -1
        )
      )
    | _ -> (
        -1
      )

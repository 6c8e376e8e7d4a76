match len with
  | 1 -> (
      if String.unsafe_get s pos = 'b' then (
        code_2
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
              code_0
            )
          | 'c' -> (
              code_1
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

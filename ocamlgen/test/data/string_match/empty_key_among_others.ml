match len with
  | 0 -> (
      code_1
    )
  | 1 -> (
      match String.unsafe_get s pos with
        | 'a' -> (
            code_2
          )
        | 'b' -> (
            code_0
          )
        | _ -> (
            E
          )
    )
  | _ -> (
      E
    )

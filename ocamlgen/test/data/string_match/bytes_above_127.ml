match len with
  | 2 -> (
      if String.unsafe_get s pos = 'x' then (
        match String.unsafe_get s (pos+1) with
          | 'b' -> (
              code_6
            )
          | '\127' -> (
              code_7
            )
          | '\128' -> (
              code_5
            )
          | '\255' -> (
              code_4
            )
          | _ -> (
              E
            )
      )
      else (
        E
      )
    )
  | 3 -> (
      if String.unsafe_get s pos = 'a' then (
        match String.unsafe_get s (pos+1) with
          | '\'' -> (
              if String.unsafe_get s (pos+2) = 't' then (
                code_2
              )
              else (
                E
              )
            )
          | '\\' -> (
              if String.unsafe_get s (pos+2) = 't' then (
                code_3
              )
              else (
                E
              )
            )
          | _ -> (
              E
            )
      )
      else (
        E
      )
    )
  | 4 -> (
      if String.unsafe_get s pos = '\195' && String.unsafe_get s (pos+1) = '\169' && String.unsafe_get s (pos+2) = 't' && String.unsafe_get s (pos+3) = '\127' then (
        code_1
      )
      else (
        E
      )
    )
  | 5 -> (
      if String.unsafe_get s pos = '\195' && String.unsafe_get s (pos+1) = '\169' && String.unsafe_get s (pos+2) = 't' && String.unsafe_get s (pos+3) = '\195' && String.unsafe_get s (pos+4) = '\169' then (
        code_0
      )
      else (
        E
      )
    )
  | _ -> (
      E
    )

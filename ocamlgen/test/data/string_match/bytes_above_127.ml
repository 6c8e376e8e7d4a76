fun s pos len ->
  if pos < 0 || len < 0 || pos + len > String.length s then
    invalid_arg "out-of-bounds substring position or length";
  match len with
    | 2 -> (
        if String.unsafe_get s pos = 'x' then (
          match String.unsafe_get s (pos+1) with
            | 'b' -> (
                6
              )
            | '\127' -> (
                7
              )
            | '\128' -> (
                5
              )
            | '\255' -> (
                4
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
                  2
                )
                else (
                  E
                )
              )
            | '\\' -> (
                if String.unsafe_get s (pos+2) = 't' then (
                  3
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
          1
        )
        else (
          E
        )
      )
    | 5 -> (
        if String.unsafe_get s pos = '\195' && String.unsafe_get s (pos+1) = '\169' && String.unsafe_get s (pos+2) = 't' && String.unsafe_get s (pos+3) = '\195' && String.unsafe_get s (pos+4) = '\169' then (
          0
        )
        else (
          E
        )
      )
    | _ -> (
        E
      )

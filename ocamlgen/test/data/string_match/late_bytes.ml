fun s pos len ->
  if pos < 0 || len < 0 || pos + len > String.length s then
    invalid_arg "out-of-bounds substring position or length";
  if len = 15 && String.unsafe_get s pos = 'f' && String.unsafe_get s (pos+1) = 'i' && String.unsafe_get s (pos+2) = 'e' && String.unsafe_get s (pos+3) = 'l' && String.unsafe_get s (pos+4) = 'd' && String.unsafe_get s (pos+5) = '_' && String.unsafe_get s (pos+6) = 'n' && String.unsafe_get s (pos+7) = 'u' && String.unsafe_get s (pos+8) = 'm' && String.unsafe_get s (pos+9) = 'b' && String.unsafe_get s (pos+10) = 'e' && String.unsafe_get s (pos+11) = 'r' && String.unsafe_get s (pos+12) = '_' then (
    match String.unsafe_get s (pos+13) with
      | '1' -> (
          match String.unsafe_get s (pos+14) with
            | '0' -> (
                0
              )
            | '1' -> (
                1
              )
            | _ -> (
                E
              )
        )
      | '2' -> (
          if String.unsafe_get s (pos+14) = 'x' then (
            2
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

fun s pos len ->
  if pos < 0 || len < 0 || pos + len > String.length s then
    invalid_arg "out-of-bounds substring position or length";
  try
    if len = 2 && String.unsafe_get s pos = 'a' then (
      match String.unsafe_get s (pos+1) with
        | 'b' -> (
            0
          )
        | 'c' -> (
            1
          )
        | _ -> (
            raise (Exit)
          )
    )
    else (
      raise (Exit)
    )
  with Exit -> (
      f
  x
    )

try
  if len = 2 && String.unsafe_get s pos = 'a' then (
    match String.unsafe_get s (pos+1) with
      | 'b' -> (
          code_0
        )
      | 'c' -> (
          code_1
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

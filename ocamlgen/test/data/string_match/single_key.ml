try
  if len = 2 && String.unsafe_get s pos = 'i' && String.unsafe_get s (pos+1) = 'd' then (
    code_0
  )
  else (
    raise (Exit)
  )
with Exit -> (
    E
  )

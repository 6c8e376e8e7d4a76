fun s pos len ->
  if pos < 0 || len < 0 || pos + len > String.length s then
    invalid_arg "out-of-bounds substring position or length";
  try
    if len = 2 && String.unsafe_get s pos = 'i' && String.unsafe_get s (pos+1) = 'd' then (
      0
    )
    else (
      raise (Exit)
    )
  with Exit -> (
      E
    )

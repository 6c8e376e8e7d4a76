if len = 0 then (
  code_0
)
else (
  E
)

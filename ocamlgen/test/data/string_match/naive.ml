match s with
  | "a\"b" ->
    code_0
  | "" ->
    code_1
  | "c" ->
    code_2
  | _ ->
    E

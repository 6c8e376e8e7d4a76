match s with
  | "x" ->
    code_0
  | _ ->
    E

(* Reads each line "type<TAB>JSON text" of the file named first with the -bs decoder of the
   type, and prints what its encoder makes of the value, or "refused". *)
let () =
  let lines = Js.String.split "\n" (Node.Fs.readFileSync Node.Process.argv.(2) `utf8) in
  Js.Array.forEach
    (fun line ->
      if line <> "" then
        let tab = Js.String.indexOf "\t" line in
        let codec = List.assoc (Js.String.slice ~from:0 ~to_:tab line) Table.cases in
        let text = Js.String.sliceToEnd ~from:(tab + 1) line in
        print_endline (try codec text with _ -> "refused"))
    lines

(* Reads each line "type<TAB>JSON text" of the file named first with the -j -j-std reader of the
   type, and prints what its writer makes of the value, or "refused". *)
let () =
  let ic = open_in_bin Sys.argv.(1) in
  try
    while true do
      let line = input_line ic in
      let tab = String.index line '\t' in
      let codec = List.assoc (String.sub line 0 tab) Table.cases in
      let text = String.sub line (tab + 1) (String.length line - tab - 1) in
      print_endline (try codec text with _ -> "refused")
    done
  with End_of_file -> close_in ic

(* Reads every vector with the reader of -j -j-std and writes it back; prints the texts that do
   not come back byte for byte, and those of the vectors marked ! that are not refused, and a
   count. Usage: main VECTORS *)

let round_trip = function
  | "color" -> fun s -> Contract_j.string_of_color (Contract_j.color_of_string s)
  | "point" -> fun s -> Contract_j.string_of_point (Contract_j.point_of_string s)
  | "shape" -> fun s -> Contract_j.string_of_shape (Contract_j.shape_of_string s)
  | "maybe" -> fun s -> Contract_j.string_of_maybe (Contract_j.maybe_of_string s)
  | "nul" -> fun s -> Contract_j.string_of_nul (Contract_j.nul_of_string s)
  | "pair" -> fun s -> Contract_j.string_of_pair (Contract_j.pair_of_string s)
  | "drawing" -> fun s -> Contract_j.string_of_drawing (Contract_j.drawing_of_string s)
  | "nulls" -> fun s -> Contract_j.string_of_nulls (Contract_j.nulls_of_string s)
  | "named_nulls" ->
      fun s -> Contract_j.string_of_named_nulls (Contract_j.named_nulls_of_string s)
  | "rounded" -> fun s -> Contract_j.string_of_rounded (Contract_j.rounded_of_string s)
  | "dict" -> fun s -> Contract_j.string_of_dict (Contract_j.dict_of_string s)
  | name -> failwith ("no type " ^ name)

let () =
  let ic = open_in_bin Sys.argv.(1) in
  let count = ref 0 in
  (try
     while true do
       let line = input_line ic in
       if line <> "" && line.[0] <> '#' then begin
         let space = String.index line ' ' in
         let name = String.sub line 0 space in
         let text = String.sub line (space + 1) (String.length line - space - 1) in
         if name.[0] = '!' then (
           let name = String.sub name 1 (String.length name - 1) in
           match round_trip name text with
           | back -> Printf.printf "%s %s\n  was read, as %s\n" name text back
           | exception Yojson.Json_error _ -> ())
         else begin
           let back = try round_trip name text with e -> "exception " ^ Printexc.to_string e in
           if back <> text then Printf.printf "%s %s\n  came back as %s\n" name text back
         end;
         incr count
       end
     done
   with End_of_file -> close_in ic);
  Printf.printf "%d vectors\n" !count

(* Writes and reads ROWS rows with the generated Biniou functions, as a table and as an
   array, and the same values as JSON through yojson; prints rows per second (best of five)
   and each time against the generated array writer or reader. *)
open Biniou_rows_t
module B = Biniou_rows_b

let best f =
  let t = ref infinity in
  for _ = 1 to 5 do
    let start = Unix.gettimeofday () in
    ignore (Sys.opaque_identity (f ()));
    t := min !t (Unix.gettimeofday () -. start)
  done;
  !t

let json_of_row r =
  `Assoc
    ([ ("id", `Int r.id); ("name", `String r.name); ("score", `Float r.score) ]
    @ (match r.note with None -> [] | Some n -> [ ("note", `String n) ])
    @ [ ("tags", `List (List.map (fun t -> `String t) r.tags)) ])

let row_of_json j =
  let open Yojson.Safe.Util in
  { id = to_int (member "id" j); name = to_string (member "name" j);
    score = to_number (member "score" j); note = to_string_option (member "note" j);
    tags = List.map to_string (to_list (member "tags" j)) }

let () =
  let n = int_of_string Sys.argv.(1) in
  let rows =
    List.init n (fun i ->
        { id = i; name = "name" ^ string_of_int i; score = float_of_int i /. 3.;
          note = (if i mod 3 = 0 then Some "note" else None); tags = [ "a"; "bc" ] })
  in
  let table = B.string_of_table rows and array = B.string_of_array rows in
  let json = Yojson.Safe.to_string (`List (List.map json_of_row rows)) in
  assert (B.table_of_string table = rows && B.array_of_string array = rows);
  assert (List.map row_of_json (Yojson.Safe.Util.to_list (Yojson.Safe.from_string json)) = rows);
  let write_array = best (fun () -> B.string_of_array rows) in
  let read_array = best (fun () -> B.array_of_string array) in
  let report what t peer bytes =
    Printf.printf "%-28s %8.0f rows/s  %6.2f x the array form  (%d bytes)\n" what
      (float_of_int n /. t) (t /. peer) bytes
  in
  Printf.printf "%d rows\n" n;
  report "Biniou array, write" write_array write_array (String.length array);
  report "Biniou table, write" (best (fun () -> B.string_of_table rows)) write_array
    (String.length table);
  report "JSON (yojson), write"
    (best (fun () -> Yojson.Safe.to_string (`List (List.map json_of_row rows))))
    write_array (String.length json);
  report "Biniou array, read" read_array read_array (String.length array);
  report "Biniou table, read" (best (fun () -> B.table_of_string table)) read_array
    (String.length table);
  report "JSON (yojson), read"
    (best (fun () -> List.map row_of_json (Yojson.Safe.Util.to_list (Yojson.Safe.from_string json))))
    read_array (String.length json)

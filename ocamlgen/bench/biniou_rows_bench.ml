(* Writes and reads ROWS rows with the generated Biniou functions, as a table and as an
   array, and the same values with the generated JSON functions; prints rows per second
   (best of five) and each time against the generated Biniou array writer or reader. *)
open Biniou_rows_t
module B = Biniou_rows_b
module J = Biniou_rows_j

let best f =
  let t = ref infinity in
  for _ = 1 to 5 do
    let start = Unix.gettimeofday () in
    ignore (Sys.opaque_identity (f ()));
    t := min !t (Unix.gettimeofday () -. start)
  done;
  !t

let () =
  let n = int_of_string Sys.argv.(1) in
  let rows =
    List.init n (fun i ->
        { id = i; name = "name" ^ string_of_int i; score = float_of_int i /. 3.;
          note = (if i mod 3 = 0 then Some "note" else None); tags = [ "a"; "bc" ] })
  in
  let table = B.string_of_table rows and array = B.string_of_array rows in
  let json = J.string_of_array rows in
  assert (B.table_of_string table = rows && B.array_of_string array = rows);
  assert (J.array_of_string json = rows);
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
  report "JSON (-j), write" (best (fun () -> J.string_of_array rows)) write_array
    (String.length json);
  report "Biniou array, read" read_array read_array (String.length array);
  report "Biniou table, read" (best (fun () -> B.table_of_string table)) read_array
    (String.length table);
  report "JSON (-j), read" (best (fun () -> J.array_of_string json)) read_array
    (String.length json)

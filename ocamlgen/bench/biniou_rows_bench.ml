(* Writes and reads ROWS rows with the generated Biniou functions, as a table and as an
   array, and the same values with the generated JSON functions; prints rows per second
   (best of five) and each time against the generated Biniou array writer or reader. Then
   times the generated Biniou readers against the hand-written ones of Biniou_rows_hand, the
   two taken in turn, and prints their ratios as figures (generated / hand-written). *)
open Biniou_rows_t
module B = Biniou_rows_b
module J = Biniou_rows_j
module H = Biniou_rows_hand

let best f = Timing.best 5 f

let () =
  let n = int_of_string Sys.argv.(1) in
  let rounds = if Array.length Sys.argv > 2 then int_of_string Sys.argv.(2) else 21 in
  let rows =
    List.init n (fun i ->
        { id = i; name = "name" ^ string_of_int i; score = float_of_int i /. 3.;
          note = (if i mod 3 = 0 then Some "note" else None); tags = [ "a"; "bc" ] })
  in
  let table = B.string_of_table rows and array = B.string_of_array rows in
  let json = J.string_of_array rows in
  assert (B.table_of_string table = rows && B.array_of_string array = rows);
  assert (H.table_of_string table = rows && H.array_of_string array = rows);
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
    (String.length json);
  Printf.printf "generated Biniou readers against hand-written ones, best of %d in turn:\n" rounds;
  let against what key generated hand =
    let tg, th = Timing.best_in_turn rounds generated hand in
    Printf.printf "  %-6s generated %.4f s, hand-written %.4f s: generated / hand-written %.2f\n"
      what tg th (tg /. th);
    Printf.printf "figure %s %.3f\n" key (tg /. th)
  in
  against "array" "biniou-array-read"
    (fun () -> B.array_of_string array)
    (fun () -> H.array_of_string array);
  against "table" "biniou-table-read"
    (fun () -> B.table_of_string table)
    (fun () -> H.table_of_string table)

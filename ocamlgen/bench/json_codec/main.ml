(* The generated JSON reader and writer of ormelgen -j against ppx_deriving_yojson's, on the
   same list of records: CPU seconds of the best of five runs, and the ratios, also as
   figures (how many times as fast the generated code is). *)

type item = Item_t.item = {
  id : int;
  name : string;
  price : float;
  quantity : int;
  active : bool;
  tags : string list;
  ratings : int list;
  category : string;
  weight : float;
  sku : string;
}
[@@deriving yojson]

type items = item list [@@deriving yojson]

let make n =
  List.init n (fun i ->
      {
        id = i;
        name = Printf.sprintf "item number %d" i;
        price = float_of_int i *. 0.25;
        quantity = i mod 97;
        active = i mod 2 = 0;
        tags = [ "a"; "bb"; Printf.sprintf "t%d" (i mod 13) ];
        ratings = [ i mod 5; i mod 7 ];
        category = (if i mod 3 = 0 then "books" else "tools");
        weight = 1.5 +. float_of_int (i mod 11);
        sku = Printf.sprintf "SKU-%08d" i;
      })

let () =
  let n = if Array.length Sys.argv > 1 then int_of_string Sys.argv.(1) else 100_000 in
  let data = make n in
  let text = Item_j.string_of_items data in
  let peer_text = Yojson.Safe.to_string (items_to_yojson data) in
  (* Both sides read both texts as the same data. *)
  assert (Item_j.items_of_string peer_text = data);
  assert (items_of_yojson (Yojson.Safe.from_string text) = Ok data);
  let read_gen, read_peer =
    Timing.best_in_turn 5
      (fun () -> Item_j.items_of_string text)
      (fun () -> items_of_yojson (Yojson.Safe.from_string text))
  in
  let write_gen, write_peer =
    Timing.best_in_turn 5
      (fun () -> Item_j.string_of_items data)
      (fun () -> Yojson.Safe.to_string (items_to_yojson data))
  in
  Printf.printf "%d records, %d bytes of JSON\n" n (String.length text);
  Printf.printf "read:  generated %.3f s, ppx_deriving_yojson %.3f s: generated %.2fx as fast\n"
    read_gen read_peer (read_peer /. read_gen);
  Printf.printf "write: generated %.3f s, ppx_deriving_yojson %.3f s: generated %.2fx as fast\n"
    write_gen write_peer (write_peer /. write_gen);
  Printf.printf "figure json-read-speedup %.3f\nfigure json-write-speedup %.3f\n"
    (read_peer /. read_gen) (write_peer /. write_gen)

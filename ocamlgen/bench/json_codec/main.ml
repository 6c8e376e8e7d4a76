(* The generated JSON reader and writer of ormelgen -j against ppx_deriving_yojson's, on the
   same list of records: CPU seconds of the best of five runs, and the ratios. *)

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

(* Each run starts from a compacted heap, so that the garbage of one phase does not bill the
   next one. *)
let best f =
  let time () =
    Gc.compact ();
    let start = Sys.time () in
    ignore (Sys.opaque_identity (f ()));
    Sys.time () -. start
  in
  List.fold_left min infinity (List.init 5 (fun _ -> time ()))

let () =
  let n = if Array.length Sys.argv > 1 then int_of_string Sys.argv.(1) else 100_000 in
  let data = make n in
  let text = Item_j.string_of_items data in
  let peer_text = Yojson.Safe.to_string (items_to_yojson data) in
  (* Both sides read both texts as the same data. *)
  assert (Item_j.items_of_string peer_text = data);
  assert (items_of_yojson (Yojson.Safe.from_string text) = Ok data);
  let read_gen = best (fun () -> Item_j.items_of_string text) in
  let read_peer = best (fun () -> items_of_yojson (Yojson.Safe.from_string text)) in
  let write_gen = best (fun () -> Item_j.string_of_items data) in
  let write_peer = best (fun () -> Yojson.Safe.to_string (items_to_yojson data)) in
  Printf.printf "%d records, %d bytes of JSON\n" n (String.length text);
  Printf.printf "read:  generated %.3f s, ppx_deriving_yojson %.3f s: generated %.2fx as fast\n"
    read_gen read_peer (read_peer /. read_gen);
  Printf.printf "write: generated %.3f s, ppx_deriving_yojson %.3f s: generated %.2fx as fast\n"
    write_gen write_peer (write_peer /. write_gen)

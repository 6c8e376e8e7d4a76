(* A reader of the rows of biniou_rows.ormel written by hand on the Biniou library alone, as
   a developer without a generator would write it: the peer of the generated reader. It
   makes the same checks (node tags, required fields, option bytes) and skips unknown record
   fields, as the generated one does. *)
open Biniou_rows_t

let fail what = failwith ("biniou_rows: " ^ what)
let h_id = Bi_io.hash_name "id"
let h_name = Bi_io.hash_name "name"
let h_score = Bi_io.hash_name "score"
let h_note = Bi_io.hash_name "note"
let h_tags = Bi_io.hash_name "tags"

let untagged_int tag ib =
  match tag with
  | 17 -> Bi_vint.read_svint ib
  | 16 -> Bi_vint.read_uvint ib
  | 1 -> Bi_io.read_untagged_int8 ib
  | 2 -> Bi_io.read_untagged_int16 ib
  | _ -> fail "int expected"

let expect tag ib = if Bi_io.read_tag ib <> tag then fail "unexpected tag"
let read_int ib = untagged_int (Bi_io.read_tag ib) ib

let read_string ib =
  expect Bi_io.string_tag ib;
  Bi_io.read_untagged_string ib

let read_float ib =
  expect Bi_io.float64_tag ib;
  Bi_io.read_untagged_float64 ib

let untagged_note ib =
  match Bi_inbuf.read_char ib with
  | '\x00' -> None
  | '\x80' -> Some (read_string ib)
  | _ -> fail "bad option"

(* The content of an array: its length, then, unless it is empty, the tag of its elements
   and the elements without their tags. *)
let untagged_array tag read ib =
  let n = Bi_vint.read_uvint ib in
  if n = 0 then []
  else (
    expect tag ib;
    let elements = ref [] in
    for _ = 1 to n do
      elements := read ib :: !elements
    done;
    List.rev !elements)

let untagged_tags ib = untagged_array Bi_io.string_tag Bi_io.read_untagged_string ib

(* The required fields id, name, score and tags own the bits 1, 2, 4 and 8 of [seen]; the
   optional note is stored only when it is there, as its bare value. *)
let untagged_row ib =
  let id = ref 0 and name = ref "" and score = ref 0. and note = ref None and tags = ref [] in
  let seen = ref 0 in
  for _ = 1 to Bi_vint.read_uvint ib do
    let h = Bi_io.read_field_hashtag ib in
    if h = h_id then (
      id := read_int ib;
      seen := !seen lor 1)
    else if h = h_name then (
      name := read_string ib;
      seen := !seen lor 2)
    else if h = h_score then (
      score := read_float ib;
      seen := !seen lor 4)
    else if h = h_note then note := Some (read_string ib)
    else if h = h_tags then (
      expect Bi_io.array_tag ib;
      tags := untagged_tags ib;
      seen := !seen lor 8)
    else Bi_io.skip ib
  done;
  if !seen <> 15 then fail "missing field";
  { id = !id; name = !name; score = !score; note = !note; tags = !tags }

let read_array ib =
  expect Bi_io.array_tag ib;
  untagged_array Bi_io.record_tag untagged_row ib

(* A table stores its columns' hashes and tags once, then each row's cells in column order,
   without tags. *)
let read_table ib =
  expect Bi_io.table_tag ib;
  let n = Bi_vint.read_uvint ib in
  if n = 0 then []
  else
    let columns =
      Array.init (Bi_vint.read_uvint ib) (fun _ ->
          let h = Bi_io.read_field_hashtag ib in
          (h, Bi_io.read_tag ib))
    in
    let seen = ref 0 in
    Array.iter
      (fun (h, tag) ->
        if h = h_id then seen := !seen lor 1
        else if h = h_name && tag = Bi_io.string_tag then seen := !seen lor 2
        else if h = h_score && tag = Bi_io.float64_tag then seen := !seen lor 4
        else if h = h_note && tag = Bi_io.num_variant_tag then ()
        else if h = h_tags && tag = Bi_io.array_tag then seen := !seen lor 8
        else fail "unexpected column")
      columns;
    if !seen <> 15 then fail "missing column";
    let id = ref 0 and name = ref "" and score = ref 0. and note = ref None and tags = ref [] in
    let rows = ref [] in
    for _ = 1 to n do
      for c = 0 to Array.length columns - 1 do
        let h, tag = columns.(c) in
        if h = h_id then id := untagged_int tag ib
        else if h = h_name then name := Bi_io.read_untagged_string ib
        else if h = h_score then score := Bi_io.read_untagged_float64 ib
        else if h = h_note then note := untagged_note ib
        else tags := untagged_tags ib
      done;
      rows := { id = !id; name = !name; score = !score; note = !note; tags = !tags } :: !rows
    done;
    List.rev !rows

let array_of_string s = read_array (Bi_inbuf.from_string s)
let table_of_string s = read_table (Bi_inbuf.from_string s)

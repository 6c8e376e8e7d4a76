exception Error of string

let error msg = raise (Error msg)
let read_error () = error "Read error"
let read_error_at (ib : Bi_inbuf.t) = error (Printf.sprintf "Read error (%i)" ib.i_pos)
let tag_error tag name = error (Printf.sprintf "Found wrong tag %i for %s" tag name)

let unsupported_variant h has_arg =
  error (Printf.sprintf "Unsupported variant (hash=%i, arg=%B)" h has_arg)

let plural = function _ :: _ :: _ -> "s" | _ -> ""

let missing_fields bits names =
  let missing = ref [] in
  for i = Array.length names - 1 downto 0 do
    if bits.(i / 31) land (1 lsl (i mod 31)) = 0 then missing := names.(i) :: !missing
  done;
  error
    (Printf.sprintf "Missing record field%s %s" (plural !missing)
       (String.concat ", " !missing))

let missing_tuple_fields len required =
  let missing = List.filter (fun i -> i >= len) required in
  error
    (Printf.sprintf "Missing tuple field%s %s" (plural missing)
       (String.concat ", " (List.map string_of_int missing)))

(* Numeric variant 0, without or with its argument. *)
let write_untagged_option write ob = function
  | None -> Bi_outbuf.add_char ob '\x00'
  | Some x ->
      Bi_outbuf.add_char ob '\x80';
      write ob x

let write_untagged_seq length iter tag write ob xs =
  let len = length xs in
  Bi_vint.write_uvint ob len;
  if len > 0 then (
    Bi_io.write_tag ob tag;
    iter (write ob) xs)

let write_untagged_list tag write ob l = write_untagged_seq List.length List.iter tag write ob l
let write_untagged_array tag write ob a = write_untagged_seq Array.length Array.iter tag write ob a

(* A length that no array or string can have comes from corrupted input. *)
let read_length limit ib =
  let n = Bi_vint.read_uvint ib in
  if n < 0 || n > limit then read_error_at ib;
  n

(* Memory grows with the bytes actually read, never with a length that
   corrupted input may claim; and no chunk asks a channel buffer for more
   than it holds, which the Biniou library refuses. *)
let chunk = 4096

let consume (ib : Bi_inbuf.t) len f =
  let step = Int.max 1 (Int.min chunk ib.i_max_len) in
  let rec loop rest =
    if rest > 0 then (
      let n = Bi_inbuf.try_preread ib (Int.min rest step) in
      if n = 0 then raise Bi_inbuf.End_of_input;
      f ib.i_s ib.i_pos n;
      ib.i_pos <- ib.i_pos + n;
      loop (rest - n))
  in
  loop len

(* A string that the buffer already holds whole is copied out at once; only a
   longer one is gathered chunk by chunk. *)
let read_untagged_string (ib : Bi_inbuf.t) =
  let len = read_length Sys.max_string_length ib in
  let pos = ib.i_pos in
  if ib.i_len - pos >= len then (
    ib.i_pos <- pos + len;
    Bytes.sub_string ib.i_s pos len)
  else
    let text = Buffer.create (Int.min len chunk) in
    consume ib len (Buffer.add_subbytes text);
    Buffer.contents text

(* The untagged reader of an accepted tag. Tags compare as integers: the
   polymorphic comparison of [List.assoc] costs more than the read itself. *)
let rec untagged_reader (tag : Bi_io.node_tag) = function
  | [] -> raise_notrace Not_found
  | (accepted, read) :: rest -> if accepted = tag then read else untagged_reader tag rest

(* The scalar readers: accepted tags, with the untagged reader of each. *)
let scalar name readers =
  let get_reader tag =
    match untagged_reader tag readers with read -> read | exception Not_found -> tag_error tag name
  in
  let read ib =
    let tag = Bi_io.read_tag ib in
    match untagged_reader tag readers with
    | read -> read ib
    | exception Not_found -> read_error_at ib
  in
  (get_reader, read)

let get_unit_reader, read_unit = scalar "unit" [ (Bi_io.unit_tag, Bi_io.read_untagged_unit) ]
let get_bool_reader, read_bool = scalar "bool" [ (Bi_io.bool_tag, Bi_io.read_untagged_bool) ]

let get_int_reader, read_int =
  scalar "int"
    (* svint first: the tag that writers use for every int *)
    [
      (Bi_io.svint_tag, Bi_io.read_untagged_svint);
      (Bi_io.uvint_tag, Bi_io.read_untagged_uvint);
      (Bi_io.int8_tag, Bi_io.read_untagged_int8);
      (Bi_io.int16_tag, Bi_io.read_untagged_int16);
    ]

let get_char_reader, read_char = scalar "char" [ (Bi_io.int8_tag, Bi_io.read_untagged_char) ]
let get_int32_reader, read_int32 = scalar "int32" [ (Bi_io.int32_tag, Bi_io.read_untagged_int32) ]
let get_int64_reader, read_int64 = scalar "int64" [ (Bi_io.int64_tag, Bi_io.read_untagged_int64) ]

let get_float32_reader, read_float32 =
  scalar "float32" [ (Bi_io.float32_tag, Bi_io.read_untagged_float32) ]

let get_float64_reader, read_float64 =
  scalar "float64" [ (Bi_io.float64_tag, Bi_io.read_untagged_float64) ]

let get_string_reader, read_string =
  scalar "string" [ (Bi_io.string_tag, read_untagged_string) ]

(* Elements are read into arrays small enough for the minor heap, where storing
   needs no write barrier: [element i] for i from 0 to n - 1 in turn, the arrays
   returned last first. Memory grows with the elements actually made, never
   with a length that corrupted input may claim. *)
let young_length = 256

let young_chunks n element =
  let rec chunks start made =
    let size = Int.min (n - start) young_length in
    let chunk = Array.make size (element start) in
    for i = 1 to size - 1 do
      chunk.(i) <- element (start + i)
    done;
    if start + size = n then chunk :: made else chunks (start + size) (chunk :: made)
  in
  chunks 0 []

(* Generated table readers pass a column count and a row count read from the
   input; a negative count comes from corrupted input too. *)
let array_init2 n x f =
  if n < 0 then read_error ();
  if n = 0 then [||]
  else match young_chunks n (fun i -> f i x) with [ whole ] -> whole | chunks -> Array.concat (List.rev chunks)

let read_array_value get_reader ib =
  let n = read_length Sys.max_array_length ib in
  if n = 0 then [||]
  else
    let read = get_reader (Bi_io.read_tag ib) in
    array_init2 n ib (fun _ ib -> read ib)

(* A list is built from its last element back, one cell per element, so that no
   length of input can exhaust the stack. *)
let read_list_value get_reader ib =
  let n = read_length Sys.max_array_length ib in
  if n = 0 then []
  else
    let read = get_reader (Bi_io.read_tag ib) in
    List.fold_left
      (fun l chunk -> Array.fold_right List.cons chunk l)
      [] (young_chunks n (fun _ -> read ib))

let expect_array_tag ib = if Bi_io.read_tag ib <> Bi_io.array_tag then read_error_at ib

let read_array get_reader ib =
  expect_array_tag ib;
  read_array_value get_reader ib

let read_list get_reader ib =
  expect_array_tag ib;
  read_list_value get_reader ib

let get_array_reader get_reader tag =
  if tag <> Bi_io.array_tag then tag_error tag "array";
  read_array_value get_reader

let get_list_reader get_reader tag =
  if tag <> Bi_io.array_tag then tag_error tag "list";
  read_list_value get_reader

let array_iter2 f x a = Array.iter (f x) a
let list_iter2 f x l = List.iter (f x) l

let skip_bytes ib n = consume ib n (fun _ _ _ -> ())

(* A count of bytes, elements, fields, rows or columns. *)
let read_count ib = read_length max_int ib

(* Rows without columns hold no bytes: nothing but their count bounds the
   work and memory of reading them. *)
let max_empty_table_rows = 100_000

let read_column_count row_num ib =
  let col_num = read_count ib in
  if col_num = 0 && row_num > max_empty_table_rows then read_error_at ib;
  col_num

(* What is left to skip, innermost first. Skipping keeps this list rather
   than the call stack, so that no depth of nesting in the input can exhaust
   the stack. *)
type pending =
  | Tagged of int  (** so many tagged values *)
  | Untagged of int * Bi_io.node_tag  (** so many values of this tag *)
  | Fields of int  (** so many record fields *)
  | Rows of int * Bi_io.node_tag list  (** so many table rows, by column tag *)

(* Rows without columns hold no bytes: however many rows the table claims,
   there is nothing to go over. *)
let table_rows ib =
  let rows = read_count ib in
  if rows = 0 then []
  else
    let column_tag _ =
      ignore (Bi_io.read_field_hashtag ib);
      Bi_io.read_tag ib
    in
    match List.init (read_count ib) column_tag with [] -> [] | tags -> [ Rows (rows, tags) ]

(* Consumes the head of one value of the tag; returns what its content holds. *)
let open_value tag ib =
  match tag with
  | 0 (* bool *) | 1 (* int8 *) | 24 (* unit *) -> skip_bytes ib 1; []
  | 2 (* int16 *) -> skip_bytes ib 2; []
  | 3 (* int32 *) | 11 (* float32 *) -> skip_bytes ib 4; []
  | 4 (* int64 *) | 12 (* float64 *) -> skip_bytes ib 8; []
  | 16 (* uvint *) -> ignore (Bi_vint.read_uvint ib); []
  | 17 (* svint *) -> ignore (Bi_vint.read_svint ib); []
  | 18 (* string *) -> skip_bytes ib (read_count ib); []
  | 19 (* array *) ->
      let n = read_count ib in
      if n = 0 then [] else [ Untagged (n, Bi_io.read_tag ib) ]
  | 20 (* tuple *) -> [ Tagged (read_count ib) ]
  | 21 (* record *) -> [ Fields (read_count ib) ]
  | 22 (* num_variant *) -> if Char.code (Bi_inbuf.read_char ib) >= 0x80 then [ Tagged 1 ] else []
  | 23 (* variant *) -> Bi_io.read_hashtag ib (fun _ _ has_arg -> if has_arg then [ Tagged 1 ] else [])
  | 25 (* table *) -> table_rows ib
  | _ -> read_error_at ib

let rec skip_pending ib = function
  | [] -> ()
  | (Tagged 0 | Untagged (0, _) | Fields 0 | Rows (0, _)) :: rest -> skip_pending ib rest
  | Tagged n :: rest ->
      let tag = Bi_io.read_tag ib in
      skip_pending ib (open_value tag ib @ (Tagged (n - 1) :: rest))
  | Untagged (n, tag) :: rest -> skip_pending ib (open_value tag ib @ (Untagged (n - 1, tag) :: rest))
  | Fields n :: rest ->
      ignore (Bi_io.read_field_hashtag ib);
      skip_pending ib (Tagged 1 :: Fields (n - 1) :: rest)
  | Rows (n, tags) :: rest ->
      (* A row's cells go in front in column order; built from the reversed
         columns so that a wide table costs no stack. *)
      let cells = List.rev_map (fun tag -> Untagged (1, tag)) tags in
      skip_pending ib (List.rev_append cells (Rows (n - 1, tags) :: rest))

let skip ib = skip_pending ib [ Tagged 1 ]
let skip_untagged tag ib = skip_pending ib [ Untagged (1, tag) ]

(* Generated readers start field references from a placeholder of any type
   and store real values over it later; check once that such a store reads
   back unchanged. *)
let () =
  let placeholder = Obj.new_block 0 (Sys.opaque_identity 2) in
  Obj.set_field placeholder 0 (Obj.repr (Some 17));
  let pass = Sys.opaque_identity (fun x -> x) in
  let (value : int option * int) = Obj.obj (pass placeholder) in
  assert (fst value = Some 17)

(* Renders layout documents with the easy-format library itself, so that the C++ engine's
   layouts can be compared with the library's.

   easy_format_oracle render    reads one document per line on stdin
   easy_format_oracle random SEED COUNT
                                 makes COUNT random documents from SEED
   easy_format_oracle cases      makes the hand-made families of documents below

   Each document is written back as two lines: the document, then its rendering as a
   quoted string. Documents are written in prefix form:
     A "text"                                           an atom
     L "op" "sep" "cl" FLAGS WRAP INDENT COUNT child...  a list
     B SPACE INDENT label body                          a label
   FLAGS are seven T/F letters for space_after_opening, space_after_separator,
   space_before_separator, separators_stick_left, space_before_closing, stick_to_label
   and align_closing; WRAP is W (Wrap_atoms), F (Force_breaks) or N (No_breaks); SPACE is
   T/F for space_after_label. Inside strings, only a backslash, a double quote and a
   newline are escaped, with a backslash before the first two and as backslash-n. *)

open Easy_format

(* Reading *)

let read_string s pos =
  if s.[!pos] <> '"' then failwith "string expected";
  incr pos;
  let b = Buffer.create 16 in
  while s.[!pos] <> '"' do
    (if s.[!pos] = '\\' then begin
       incr pos;
       Buffer.add_char b (if s.[!pos] = 'n' then '\n' else s.[!pos])
     end
     else Buffer.add_char b s.[!pos]);
    incr pos
  done;
  incr pos;
  Buffer.contents b

let read_word s pos =
  let start = !pos in
  while !pos < String.length s && s.[!pos] <> ' ' do incr pos done;
  String.sub s start (!pos - start)

let skip_blank s pos = if !pos < String.length s && s.[!pos] = ' ' then incr pos

let flag c = c = 'T'

let wrap_of_word = function
  | "W" -> `Wrap_atoms
  | "F" -> `Force_breaks
  | "N" -> `No_breaks
  | w -> failwith ("bad wrap " ^ w)

let rec read_node s pos =
  let kind = read_word s pos in
  skip_blank s pos;
  match kind with
  | "A" -> Atom (read_string s pos, atom)
  | "L" ->
      let op = read_string s pos in
      skip_blank s pos;
      let sep = read_string s pos in
      skip_blank s pos;
      let cl = read_string s pos in
      skip_blank s pos;
      let f = read_word s pos in
      skip_blank s pos;
      let wrap_body = wrap_of_word (read_word s pos) in
      skip_blank s pos;
      let indent_body = int_of_string (read_word s pos) in
      skip_blank s pos;
      let count = int_of_string (read_word s pos) in
      let param =
        { list with
          space_after_opening = flag f.[0];
          space_after_separator = flag f.[1];
          space_before_separator = flag f.[2];
          separators_stick_left = flag f.[3];
          space_before_closing = flag f.[4];
          stick_to_label = flag f.[5];
          align_closing = flag f.[6];
          wrap_body;
          indent_body }
      in
      let children =
        List.init count (fun _ ->
            skip_blank s pos;
            read_node s pos)
      in
      List ((op, sep, cl, param), children)
  | "B" ->
      let space = flag (read_word s pos).[0] in
      skip_blank s pos;
      let indent = int_of_string (read_word s pos) in
      skip_blank s pos;
      let lab = read_node s pos in
      skip_blank s pos;
      let body = read_node s pos in
      Label ((lab, { label with space_after_label = space; indent_after_label = indent }), body)
  | k -> failwith ("bad node " ^ k)

(* Writing *)

let quote s =
  let b = Buffer.create (String.length s + 2) in
  Buffer.add_char b '"';
  String.iter
    (function
      | '\\' -> Buffer.add_string b "\\\\"
      | '"' -> Buffer.add_string b "\\\""
      | '\n' -> Buffer.add_string b "\\n"
      | c -> Buffer.add_char b c)
    s;
  Buffer.add_char b '"';
  Buffer.contents b

let letter b = if b then "T" else "F"

let word_of_wrap = function
  | `Wrap_atoms -> "W"
  | `Force_breaks -> "F"
  | `No_breaks -> "N"
  | _ -> failwith "unused wrap mode"

let rec write_node b = function
  | Atom (s, _) -> Printf.bprintf b "A %s" (quote s)
  | List ((op, sep, cl, p), children) ->
      Printf.bprintf b "L %s %s %s %s%s%s%s%s%s%s %s %d %d" (quote op) (quote sep) (quote cl)
        (letter p.space_after_opening) (letter p.space_after_separator)
        (letter p.space_before_separator) (letter p.separators_stick_left)
        (letter p.space_before_closing) (letter p.stick_to_label) (letter p.align_closing)
        (word_of_wrap p.wrap_body) p.indent_body (List.length children);
      List.iter
        (fun c ->
          Buffer.add_char b ' ';
          write_node b c)
        children
  | Label ((lab, p), body) ->
      Printf.bprintf b "B %s %d " (letter p.space_after_label) p.indent_after_label;
      write_node b lab;
      Buffer.add_char b ' ';
      write_node b body
  | Custom _ -> failwith "custom nodes are not used"

let emit doc =
  let b = Buffer.create 256 in
  write_node b doc;
  print_string (Buffer.contents b);
  print_newline ();
  print_string (quote (Pretty.to_string doc));
  print_newline ()

(* Random documents, biased toward the parameter sets that the printers use and toward
   texts whose width is close to the margin. *)

let printer_sets =
  [ (* module list, sequence, plain list, annotation, parameter list *)
    ("", "", "", "FTFTFTT", "F", 0);
    ("", "", "", "FTFTFFT", "N", 2);
    ("", "", "", "FTFTFTF", "W", 2);
    ("<", "", ">", "FTFTFTF", "W", 2);
    ("(", ",", ")", "FTFTFTF", "W", 2);
    (* sum, record, tuple, field-name list *)
    ("[", "|", "]", "TTTFTTT", "W", 2);
    ("{", ";", "}", "TTFTTTT", "W", 2);
    ("(", "*", ")", "FTTFFTT", "W", 2);
    ("", "", "", "FFFTFFT", "N", 2);
    (* vertical sequence, classic sum, object, documentation comment and paragraph *)
    ("", "", "", "FTFTFTF", "F", 0);
    ("", "|", "", "TTTFTTT", "W", 2);
    ("<", ";", ">", "TTFTTTT", "W", 2);
    ("(**", "", "*)", "TTFTTFT", "W", 2);
    ("(**", "", "*)", "TTFTTFT", "F", 2) ]

let random_text () =
  let len =
    match Random.int 10 with
    | 0 -> 0
    | 1 -> 20 + Random.int 70
    | _ -> 1 + Random.int 12
  in
  String.init len (fun i ->
      match Random.int 40 with
      | 0 when i > 0 -> ' '
      | 1 -> '"'
      | _ -> Char.chr (97 + Random.int 26))

let random_param () =
  let op, sep, cl, f, w, indent =
    if Random.bool () then List.nth printer_sets (Random.int (List.length printer_sets))
    else
      let texts = [| ""; "("; "["; "{"; "<"; ","; ";"; "|"; "*"; ")"; "]"; "}"; ">"; "=>" |] in
      let pick () = texts.(Random.int (Array.length texts)) in
      ( pick (),
        pick (),
        pick (),
        String.init 7 (fun _ -> if Random.bool () then 'T' else 'F'),
        [| "W"; "F"; "N" |].(Random.int 3),
        Random.int 5 )
  in
  let p =
    { list with
      space_after_opening = flag f.[0];
      space_after_separator = flag f.[1];
      space_before_separator = flag f.[2];
      separators_stick_left = flag f.[3];
      space_before_closing = flag f.[4];
      stick_to_label = flag f.[5];
      align_closing = flag f.[6];
      wrap_body = wrap_of_word w;
      indent_body = indent }
  in
  (op, sep, cl, p)

let rec random_node depth =
  let leaf = depth <= 0 || Random.int 4 = 0 in
  if leaf then Atom (random_text (), atom)
  else if Random.int 3 = 0 then
    let p =
      { label with
        space_after_label = Random.int 4 > 0;
        indent_after_label = (if Random.int 4 > 0 then 2 else Random.int 5) }
    in
    Label ((random_node (depth - 2), p), random_node (depth - 1))
  else
    let count = match Random.int 6 with 0 -> 0 | 1 -> 1 | _ -> 2 + Random.int 5 in
    List (random_param (), List.init count (fun _ -> random_node (depth - 1)))


(* Hand-made families: the printers' parameter sets around the margin, nesting past the
   maximum indentation, and texts whose byte length differs from their character count. *)

let set i =
  let op, sep, cl, f, w, indent = List.nth printer_sets i in
  fun children ->
    List
      ( ( op,
          sep,
          cl,
          { list with
            space_after_opening = flag f.[0];
            space_after_separator = flag f.[1];
            space_before_separator = flag f.[2];
            separators_stick_left = flag f.[3];
            space_before_closing = flag f.[4];
            stick_to_label = flag f.[5];
            align_closing = flag f.[6];
            wrap_body = wrap_of_word w;
            indent_body = indent } ),
        children )

let module_list = set 0
let sequence = set 1
let plain = set 2
let annotation = set 3
let params = set 4
let sum = set 5
let record = set 6
let tuple = set 7
let field_name = set 8
let vertical = set 9
let classic = set 10
let doc_comment = set 12
let doc_comment_broken = set 13
let a s = Atom (s, atom)
let lab l body = Label ((l, label), body)
let tight l body = Label ((l, { label with space_after_label = false }), body)
let xs n = String.make n 'x'
let field name ty = lab (field_name [ a name; a ":" ]) ty
let name n = sequence [ a n ]
let def head body = lab (sequence [ a "type"; a (head ^ " =") ]) body
let annot section fields = annotation [ lab (a section) (plain fields) ]
let annotated node sections = lab node (plain sections)
let prop k v = tight (a (k ^ "=")) (a ("\"" ^ v ^ "\""))

let rec nested_records depth =
  if depth = 0 then name "int"
  else record [ field "a" (nested_records (depth - 1)); field "b" (name "string") ]

let rec nested_labels depth =
  if depth = 0 then a (xs 30) else lab (a (Printf.sprintf "level%d" depth)) (nested_labels (depth - 1))

let rec nested_sums depth =
  if depth = 0 then a "Leaf"
  else sum [ a "A"; lab (a "B") (lab (a "of") (nested_sums (depth - 1))); a "C" ]

let with_opening op = function
  | List ((_, sep, cl, p), children) -> List ((op, sep, cl, p), children)
  | node -> node

let widths lo hi f = List.init (hi - lo + 1) (fun i -> f (lo + i))

let cases =
  List.concat
    [ (* A label and its body around 78 columns: "x…x y" is n + 2 wide. *)
      widths 74 79 (fun n -> lab (a (xs n)) (a "y"));
      widths 55 62 (fun n -> annotated (name (xs n)) [ annot "a" [ prop "b" "yyyyyyyy" ] ]);
      widths 74 79 (fun n -> sequence [ a (xs (n - 2)); a "t" ]);
      widths 76 80 (fun n -> plain [ a (xs n) ]);
      widths 60 70 (fun n -> def "t" (record [ field (xs n) (name "int") ]));
      widths 60 70 (fun n -> def "t" (sum [ a (xs (n - 10)); a "B"; a "C" ]));
      widths 60 70 (fun n -> def "t" (tuple [ name (xs (n - 10)); name "int" ]));
      widths 60 70 (fun n -> module_list [ def "t" (params [ a "'a"; a (xs (n - 8)) ]) ]);
      (* A short line whose first box starts beyond the maximum indentation still breaks. *)
      widths 66 71 (fun n -> with_opening (xs n) (params [ a "a"; a "b" ]));
      (* Nesting past the maximum indentation of 68. *)
      [ nested_records 40; nested_labels 40; nested_sums 30 ];
      [ module_list [ def "t" (nested_records 36) ] ];
      (* Printer layouts: long sums, tuples of names and of variables, long arguments. *)
      [ module_list [ def "t" (sum (List.init 16 (fun i -> a (Printf.sprintf "Variant_%d" i)))) ];
        tuple (List.init 9 (fun i -> name (Printf.sprintf "type_number_%d" i)));
        tuple (List.init 20 (fun i -> a (Printf.sprintf "'var%d" i)));
        sequence
          [ params
              [ name "a_very_very_long_argument_name"; name "another_long_argument_name"; name "x" ];
            a "some_long_type_name" ];
        sequence [ params (List.init 6 (fun i -> name (Printf.sprintf "argument_type_number_%d" i))); a "t" ];
        module_list
          [ def "r"
              (record
                 [ field "kind" (sum (List.init 8 (fun i -> a (Printf.sprintf "Kind_number_%d" i))));
                   field "id" (name "int") ]) ];
        module_list
          [ lab
              (sequence
                 [ annotated (sequence [ a "type"; params [ a "'a"; a "'b" ]; a "t" ])
                     [ a "<ocaml predef>"; annot "json" [ prop "name" (xs 50) ] ];
                   a "=" ])
              (record [ field "x" (name "int") ]) ];
        annotated (sum [ a "A"; a "B" ])
          [ annot "ocaml" [ prop "repr" "classic" ]; annot "json" [ prop "name" (xs 45) ] ] ];
      (* Type definitions: classic sums, documentation comments, preformatted text. *)
      [ vertical
          [ lab (a "type color =") (classic [ a "Red"; a "Green" ]);
            a "";
            lab (a "type t =")
              (classic (List.init 12 (fun i -> a (Printf.sprintf "Constructor_%d" i)))) ];
        vertical
          [ doc_comment [ plain (List.init 30 (fun i -> a (Printf.sprintf "word%d" i))) ];
            a "type t = int" ];
        doc_comment_broken [ plain [ a "One." ]; a ""; plain [ a "Two." ] ];
        doc_comment [ a "\n{v\n  pre\n  formatted\nv}" ];
        record [ lab (lab (a "x:") (a "int")) (doc_comment [ plain [ a "short" ] ]); a "x: int" ] ];
      (* Empty lists of every set, alone and after a label. *)
      List.concat_map
        (fun i -> [ set i []; lab (a "label") (set i []) ])
        (List.init (List.length printer_sets) Fun.id);
      (* Bytes, not characters: each "é" is two bytes. *)
      widths 36 40 (fun n -> lab (a (String.concat "" (List.init n (fun _ -> "\xc3\xa9")))) (a "y")) ]

let () =
  match Array.to_list Sys.argv with
  | [ _; "render" ] -> (
      try
        while true do
          let line = input_line stdin in
          if line <> "" && line.[0] <> '#' then emit (read_node line (ref 0))
        done
      with End_of_file -> ())
  | [ _; "cases" ] -> List.iter emit cases
  | [ _; "random"; seed; count ] ->
      Random.init (int_of_string seed);
      for _ = 1 to int_of_string count do
        emit (random_node (1 + Random.int 5))
      done
  | _ ->
      prerr_endline "usage: easy_format_oracle render | random SEED COUNT | cases";
      exit 2

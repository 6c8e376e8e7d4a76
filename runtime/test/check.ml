(* A small table runner: every case turns its outcome into text, an
   exception included, and is compared with the expected text. *)

let failures = ref 0

let outcome f =
  match f () with text -> text | exception e -> "exception " ^ Printexc.to_string e

let report group name ~expected ~got =
  incr failures;
  Printf.eprintf "FAIL %s / %s\n  expected: %S\n  got:      %S\n%!" group name expected got

let table group cases =
  List.iter
    (fun (name, f, expected) ->
      let got = outcome f in
      if got <> expected then report group name ~expected ~got)
    cases

let is_true group name ok = if not ok then report group name ~expected:"true" ~got:"false"

let finish () =
  if !failures > 0 then (
    Printf.eprintf "%i failure(s)\n" !failures;
    exit 1)

(* Text of the values that the cases return. *)
let ints l = "[" ^ String.concat "; " (List.map string_of_int l) ^ "]"
let pairs l = String.concat "; " (List.map (fun (k, v) -> Printf.sprintf "%s=%i" k v) l)

(* The bytes that a Biniou writer writes for [x]. *)
let biniou write x =
  let ob = Bi_outbuf.create 16 in
  write ob x;
  Bi_outbuf.contents ob

(* Yojson's own messages are its business: only the kind of error counts. *)
let json_error f () = match f () with text -> text | exception Yojson.Json_error _ -> "Json_error"

(* [n] variants of [data], each with one to three bytes replaced and, one
   time in four, cut short; the same ones on every run. *)
let mutants n data =
  let rng = Random.State.make [| n; String.length data |] in
  List.init n (fun _ ->
      let b = Bytes.of_string data in
      for _ = 1 to 1 + Random.State.int rng 3 do
        Bytes.set b (Random.State.int rng (Bytes.length b)) (Char.chr (Random.State.int rng 256))
      done;
      let s = Bytes.to_string b in
      if Random.State.int rng 4 = 0 then String.sub s 0 (Random.State.int rng (String.length s)) else s)

(* The first input on which [bad] holds, shown, or "none". *)
let first_bad bad inputs =
  match List.find_opt bad inputs with None -> "none" | Some data -> Printf.sprintf "%S" data

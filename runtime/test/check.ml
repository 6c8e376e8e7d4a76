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

(* Yojson's own messages are its business: only the kind of error counts. *)
let json_error f () = match f () with text -> text | exception Yojson.Json_error _ -> "Json_error"

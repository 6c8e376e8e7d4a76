(* Timing for the OCaml benchmarks: CPU seconds, best of several runs, and peers taken in
   turn so that both see the same machine. *)

(* One run, from a compacted heap so that the garbage of one run does not bill the next. *)
let time f =
  Gc.compact ();
  let start = Sys.time () in
  ignore (Sys.opaque_identity (f ()));
  Sys.time () -. start

let best rounds f = List.fold_left Float.min infinity (List.init rounds (fun _ -> time f))

(* The best of each of two functions, taken in turn, and each first in every other round so
   that neither gains from going first. *)
let best_in_turn rounds f g =
  let tf = ref infinity and tg = ref infinity in
  let run_f () = tf := Float.min !tf (time f) and run_g () = tg := Float.min !tg (time g) in
  for round = 1 to rounds do
    if round mod 2 = 1 then (run_f (); run_g ()) else (run_g (); run_f ())
  done;
  (!tf, !tg)

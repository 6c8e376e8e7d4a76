(* Runs the validators of the recursive group on good and bad values. *)

open Shapes

let show name = function
  | None -> Printf.printf "%s: ok\n" name
  | Some e ->
      Printf.printf "%s: %s\n" name (Ormelgen_runtime.Util.Validation.string_of_error e)

let () =
  let alt = { here = 1; rest = Some { here = "ab"; rest = Some { here = 2; rest = None } } } in
  let box x y = { item = x; next = Some { item = y; next = None } } in
  let all =
    { alt; ints = box 1 2; names = box "a" "b"; direct = [ (1, "x") ]; indirect = [ ("x", "y") ] }
  in
  show "all" (validate_all [] all);
  show "alt bad" (validate_all [] { all with alt = { alt with rest = Some { here = "long"; rest = None } } });
  show "alt deep bad"
    (validate_all []
       { all with alt = { here = 1; rest = Some { here = "ab"; rest = Some { here = 0; rest = None } } } });
  show "ints bad" (validate_all [] { all with ints = box 1 0 });
  show "names bad" (validate_all [] { all with names = box "long" "b" });
  show "direct bad" (validate_all [] { all with direct = [ (1, "x"); (0, "y") ] });
  show "indirect bad" (validate_all [] { all with indirect = [ ("long", "y"); ("x", "long") ] });
  show "alt alone" (validate_alt (fun _ _ -> None) (fun _ _ -> None) [] { here = 'c'; rest = Some { here = 1.5; rest = None } })

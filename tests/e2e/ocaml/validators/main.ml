(* Runs the generated validators on good and bad values and prints what they report. *)

open Drawing_v

let show name = function
  | None -> Printf.printf "%s: ok\n" name
  | Some e ->
      Printf.printf "%s: %s\n" name (Ormelgen_runtime.Util.Validation.string_of_error e)

let () =
  let p = create_pos ~x:1 ~y:2 () in
  let bad = create_pos ~x:(-1) ~y:2 () in
  show "pos" (validate_pos [] p);
  show "pos bad x" (validate_pos [] bad);
  show "color named" (validate_color [] (Named "red"));
  show "color empty name" (validate_color [] (Named ""));
  show "color rgb" (validate_color [] (Rgb (1, 300, 2)));
  show "shape origin" (validate_shape [] (`Point (create_pos ~x:0 ~y:0 ())));
  show "shape segment" (validate_shape [] (`Segment (p, bad)));
  show "shape empty" (validate_shape [] `Empty);
  show "path empty" (validate_path [] []);
  show "path" (validate_path [] [ p; p; bad ]);
  show "ids" (validate_ids [] [| 3; 1; 0 |]);
  let leaf v = create_tree ~value:v ~children:[] () in
  show "even tree" (validate_even_tree [] (create_tree ~value:2 ~children:[ leaf 4 ] ()));
  show "odd leaf"
    (validate_even_tree []
       (create_tree ~value:2 ~children:[ leaf 4; create_tree ~value:6 ~children:[ leaf 7 ] () ] ()));
  show "any tree" (validate_tree (fun _ _ -> None) [] (leaf "x"));
  show "tagged" (validate_tagged [] `Null);
  let layer = create_layer ~name:"l" ~stamp:1.5 () in
  show "layer defaults" (validate_layer [] layer);
  show "layer opacity" (validate_layer [] { layer with opacity = 2. });
  show "layer label" (validate_layer [] (create_layer ~name:"l" ~label:"" ~stamp:0. ()));
  show "layer colors"
    (validate_layer [] { layer with layer_colors = [ None; Some (Rgb (0, 0, 0)); Some (Named "") ] });
  show "layer shapes" (validate_layer [] { layer with shapes = [ `Empty; `Point bad ] })

(* Runs the validators of the recursive group on good and bad values. *)

open Forest

let show name = function
  | None -> Printf.printf "%s: ok\n" name
  | Some e ->
      Printf.printf "%s: %s\n" name (Ormelgen_runtime.Util.Validation.string_of_error e)

let () =
  let leaf v = { value = v; children = [] } in
  show "tree" (validate_tree [] { value = 1; children = [ leaf 2; leaf 3 ] });
  show "tree bad" (validate_tree [] { value = 1; children = [ leaf 2; { value = 3; children = [ leaf 0 ] } ] });
  show "forest" (validate_forest [] [ leaf 1; leaf (-1) ]);
  show "node" (validate_node [] (Node (Leaf "ab", Node (Leaf "c", Leaf "d"))));
  show "node bad" (validate_node [] (Node (Leaf "ab", Node (Leaf "c", Leaf "long"))));
  show "kind" (validate_kind [] Plain);
  show "kind bad" (validate_kind [] Fancy);
  show "labelled" (validate_labelled [] (create_labelled ~label:"x" ~kind:Fancy ()));
  show "marked" (validate_marked [] (1, Plain));
  show "marked bad" (validate_marked [] (0, Plain));
  show "pair" (validate_pair validate_kind validate_kind [] (Plain, Fancy))

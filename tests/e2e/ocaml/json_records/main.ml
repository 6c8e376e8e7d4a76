(* Tables of JSON texts read by generated record and tuple readers; each line shows what the
   text reads as, written back in standard JSON, or the error that the reader raised. *)

let first_lines m = String.concat " / " (String.split_on_char '\n' m)

let show name read write s =
  match read s with
  | v -> Printf.printf "%s %s -> %s\n" name s (write v)
  | exception Ormelgen_runtime.Oj_run.Error m ->
      Printf.printf "%s %s -> Oj_run.Error %s\n" name s (first_lines m)
  | exception Yojson.Json_error m -> Printf.printf "%s %s -> Json_error %s\n" name s (first_lines m)
  | exception Failure m -> Printf.printf "%s %s -> Failure %s\n" name s (first_lines m)

let () =
  let point = show "point" Recs_j.point_of_string Recs_j.string_of_point in
  List.iter point
    [
      {|{"X":1,"why":2}|};
      {|{"X":1,"y":2}|};
      {| { "y" : 2 , "X" : 1 , "label" : "l", "weight" : 3, "tags" : [], "note" : "n" } |};
      {|{"X":1,"y":2,"u1":{"a":[1,{"b":null}]},"u2":[[],[{}]],"u3":"s","u4":-1.5e3,"u5":null,"u6":true}|};
      {|{"X":1,"y":2,"label":null,"weight":null,"tags":null,"note":null}|};
      {|{"X":null,"y":2}|};
      {|{"X":1,"y":2,"X":5,"weight":1,"weight":2}|};
      {|{}|};
      {|{"X":1|};
      {|{"X":1,"y":true}|};
      {|[1,2]|};
    ];
  List.iter (show "kept" Recs_j.kept_of_string Recs_j.string_of_kept)
    [ {|{}|}; {|{"n":null,"d":null}|}; {|{"o":null}|}; {|{"n":1,"o":2,"d":3}|} ];
  List.iter (show "dropped" Recs_j.dropped_of_string Recs_j.string_of_dropped)
    [ {|{}|}; {|{"n":null,"d":null}|}; {|{"n":1,"d":3}|} ];
  List.iter (show "req" Recs_j.req_of_string Recs_j.string_of_req) [ {|{"r":null}|}; {|{}|} ];
  (* Some None and Some () are written as null and read back as such. *)
  List.iter (show "null_values" Recs_j.null_values_of_string Recs_j.string_of_null_values)
    [ {|{}|}; {|{"o":null,"u":null,"uu":null}|}; {|{"o":7}|} ];
  List.iter (show "named_nulls" Recs_j.named_nulls_of_string Recs_j.string_of_named_nulls)
    [
      {|{}|};
      {|{"j":null,"j2":null,"w":null,"d":null,"p":{"a":null}}|};
      {|{"j":{"k":[null]},"w":"s","d":1,"p":{"a":2}}|};
    ];
  List.iter (show "outside" Recs_j.outside_of_string Recs_j.string_of_outside)
    [ {|{"m":null}|}; {|{"m":3}|} ];
  List.iter (show "pair" Recs_j.pair_of_string Recs_j.string_of_pair)
    [ {|[1,"a"]|}; {|(1,"a")|}; {|[1,"a",3,{"x":[]},[[]]]|}; {|[1]|}; {|[]|}; {|[1,"a")|} ];
  List.iter (show "triple" Recs_j.triple_of_string Recs_j.string_of_triple)
    [ {|[1]|}; {|[1,2]|}; {|[1,2,"s",4,5]|}; {|( 1 , 2 )|}; {|[]|} ];
  List.iter (show "middle" Recs_j.middle_of_string Recs_j.string_of_middle)
    [ {|[1,2,3]|}; {|[1]|}; {|[1,2]|} ];
  List.iter (show "three" Recs_j.three_of_string Recs_j.string_of_three) [ {|[1]|} ];
  List.iter (show "all_defaults" Recs_j.all_defaults_of_string Recs_j.string_of_all_defaults)
    [ {|[]|}; {|[ ]|}; {|()|}; {|( )|}; {|[5]|}; {|[5,6,7]|} ];
  List.iter (show "u" Recs_j.u_of_string Recs_j.string_of_u) [ {|[]|}; {|( )|}; {|[1,2]|} ];
  (* -j-strict-fields: the runtime's handler fails on an unknown member. *)
  List.iter (show "strict" Strict_j.r_of_string Strict_j.string_of_r)
    [ {|{"a":1}|}; {|{"a":1,"zz":2}|} ];
  (* -j-custom-fields: the user's function sees each unknown member and reading goes on. *)
  List.iter (show "custom" Custom_j.r_of_string Custom_j.string_of_r) [ {|{"b":[1],"a":1,"c":{}}|} ];
  List.iter (fun (loc, name) -> Printf.printf "custom handler: %s / %s\n" loc name)
    (List.rev !Handler.seen)

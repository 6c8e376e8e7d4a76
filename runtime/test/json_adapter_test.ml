open Ormelgen_runtime.Json_adapter

(* Each case gives the input as JSON text; the result is shown compactly. *)
let via f text () = Yojson.Safe.to_string (f (Yojson.Safe.from_string text))

module Kind = Type_field.Make (struct
  let type_field_key = "kind"
end)

let () =
  Check.table "type field"
    [
      ("normalize", via Type_field.normalize {|{"type": "circle", "r": 2}|}, {|["circle",{"type":"circle","r":2}]|});
      ("normalize a string", via Type_field.normalize {|"circle"|}, {|"circle"|});
      ("normalize without type", via Type_field.normalize {|{"r": 2}|}, {|{"r":2}|});
      ("normalize a type that is not a string", via Type_field.normalize {|{"type": 3}|}, {|{"type":3}|});
      ("first type member decides", via Type_field.normalize {|{"type": "a", "type": "b"}|}, {|["a",{"type":"a","type":"b"}]|});
      ("restore", via Type_field.restore {|["circle", {"r": 2, "type": "old"}]|}, {|{"type":"circle","r":2}|});
      ( "restore drops every type member",
        via Type_field.restore {|["a", {"type": "x", "k": 1, "type": "y"}]|},
        {|{"type":"a","k":1}|} );
      ("restore a payload that is no object", via Type_field.restore {|["a", 1]|}, {|["a",1]|});
      ("restore a string", via Type_field.restore {|"a"|}, {|"a"|});
      ("functor", via Kind.normalize {|{"kind": "k", "type": "t"}|}, {|["k",{"kind":"k","type":"t"}]|});
      ("functor restore", via Kind.restore {|["k", {}]|}, {|{"kind":"k"}|});
      ("plain function", via (normalize_type_field "t") {|{"t": "x"}|}, {|["x",{"t":"x"}]|});
      ("plain restore", via (restore_type_field "t") {|["x", {"t": "y"}]|}, {|{"t":"x"}|});
      ("default settings", (fun () -> Type_field.Default_settings.type_field_key), "type");
    ]

let () =
  Check.table "one field"
    [
      ("normalize", via One_field.normalize {|{"circle": {"r": 2}}|}, {|["circle",{"r":2}]|});
      ("normalize empty object", via One_field.normalize {|{}|}, {|{}|});
      ("normalize two members", via One_field.normalize {|{"a": 1, "b": 2}|}, {|{"a":1,"b":2}|});
      ("restore", via One_field.restore {|["circle", {"r": 2}]|}, {|{"circle":{"r":2}}|});
      ("restore three elements", via One_field.restore {|["a", 1, 2]|}, {|["a",1,2]|});
    ]

module Catch_all = Type_and_value_fields.Make (struct
  let type_field_key = "type"
  let value_field_key = "value"
  let known_tags_and_catch_all = Some ([ "a"; "b" ], "other")
end)

module Open = Type_and_value_fields.Make (struct
  let type_field_key = "type"
  let value_field_key = "value"
  let known_tags_and_catch_all = None
end)

let type_error f () = match f () with text -> text | exception Yojson.Safe.Util.Type_error _ -> "Type_error"

let () =
  Check.table "type and value fields"
    [
      ("known with value", via Catch_all.normalize {|{"type": "a", "value": 1}|}, {|{"type":"a","value":["a",1]}|});
      ("known without value", via Catch_all.normalize {|{"type": "b"}|}, {|{"value":"b","type":"b"}|});
      ("unknown with value", via Catch_all.normalize {|{"type": "z", "value": 1}|}, {|{"type":"z","value":["other",["z",1]]}|});
      ("unknown without value", via Catch_all.normalize {|{"type": "z"}|}, {|{"value":["other",["z",null]],"type":"z"}|});
      ("no catch-all", via Open.normalize {|{"type": "z", "value": 1}|}, {|{"type":"z","value":["z",1]}|});
      ("normalize a non-object", via Catch_all.normalize {|[1]|}, {|[1]|});
      ("normalize without type", type_error (via Catch_all.normalize {|{"value": 1}|}), "Type_error");
      ("normalize with a numeric type", type_error (via Catch_all.normalize {|{"type": 1}|}), "Type_error");
      ("restore known", via Catch_all.restore {|{"type": "a", "value": ["a", 1]}|}, {|{"type":"a","value":1}|});
      ("restore enum", via Catch_all.restore {|{"value": "b", "type": "b"}|}, {|{"type":"b"}|});
      ("restore catch-all", via Catch_all.restore {|{"value": ["other", ["z", 1]]}|}, {|{"type":"z","value":1}|});
      ("restore catch-all without payload", via Catch_all.restore {|{"type": "a", "value": ["other", ["z", null]]}|}, {|{"type":"z"}|});
      ( "restore malformed catch-all",
        via Catch_all.restore {|{"value": ["other", "z"]}|},
        {|exception Failure("Malformed json field value")|} );
      ("restore malformed value", via Catch_all.restore {|{"value": 3}|}, {|exception Failure("Malformed json field value")|});
      ( "two value members",
        via Catch_all.restore {|{"value": ["a", 1], "k": 0, "value": ["b", 2]}|},
        {|{"type":"a","value":1,"k":0,"value":2}|} );
      ("no value member", via Catch_all.restore {|{"type": "a", "k": 1}|}, {|{"k":1}|});
      ("restore without catch-all", via Open.restore {|{"value": ["other", ["z", 1]]}|}, {|{"type":"other","value":["z",1]}|});
      ("unknown enum round trip", via (fun j -> Catch_all.restore (Catch_all.normalize j)) {|{"type": "z"}|}, {|{"type":"z"}|});
    ]

(* An object of 300,000 members, far more than a non-tail-recursive list
   function survives on the default stack; the results are summed up as the
   member count and the first two members. *)
let long_object =
  `Assoc (("type", `String "a") :: List.init 300_000 (fun i -> ("value", `Int i)))

let summary (json : Yojson.Safe.t) =
  match json with
  | `Assoc members ->
      let first = List.filteri (fun i _ -> i < 2) members in
      Printf.sprintf "%i members, %s" (List.length members) (Yojson.Safe.to_string (`Assoc first))
  | j -> Yojson.Safe.to_string j

let () =
  Check.table "long objects"
    [
      ("normalize", (fun () -> summary (Catch_all.normalize long_object)), {|300001 members, {"type":"a","value":["a",0]}|});
      ( "restore",
        (fun () -> summary (Catch_all.restore (Catch_all.normalize long_object))),
        {|300001 members, {"type":"a","value":0}|} );
      ( "type field restore",
        (fun () -> summary (Type_field.restore (`List [ `String "t"; long_object ]))),
        {|300001 members, {"type":"t","value":0}|} );
    ]

let () = Check.finish ()

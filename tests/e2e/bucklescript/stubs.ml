(* The hand-written modules that the -bs golden and end-to-end schemas name, for bsc: the
   adapters over Js.Json, and the modules that both compilers share
   (../ocaml/bucklescript/stub_modules.ml). *)

(* {"A": x} and ["A", x] into each other. *)
let swap_tag json =
  match Js.Json.classify json with
  | Js.Json.JSONObject o -> (
      match Js.Dict.entries o with
      | [| (k, v) |] -> Js.Json.array [| Js.Json.string k; v |]
      | _ -> json)
  | Js.Json.JSONArray [| k; v |] -> (
      match Js.Json.decodeString k with
      | Some k -> Js.Json.object_ (Js.Dict.fromArray [| (k, v) |])
      | None -> json)
  | _ -> json

module Tag_adapter = struct
  let normalize = swap_tag
  let restore = swap_tag
end

include Stub_modules

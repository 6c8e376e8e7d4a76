(* The hand-written modules that the -bs golden schemas name, for bsc: adapters over Js.Json,
   wrappers and the codecs of external types (the native ones are in ../ocaml/bucklescript). *)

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

module Rec_adapter = struct
  let norm x = x
  let rest x = x
end

module Ints = struct
  type t = int list

  let wrap x = x
  let unwrap x = x
end

module Name = struct
  type t = Name of string

  let of_string s = Name s
  let to_string (Name s) = s
end

module Ext = struct
  type ext = string

  let read_ext = Ormelgen_codec_runtime.Decode.string
  let write_ext = Ormelgen_codec_runtime.Encode.string
end

module Other_t = struct
  type 'a ext_p = 'a list
end

module Other_bs = struct
  let read_ext_p = Ormelgen_codec_runtime.Decode.list
  let write_ext_p = Ormelgen_codec_runtime.Encode.list
end

module Bag = struct
  type 'a bag = 'a list

  let read_bag = Ormelgen_codec_runtime.Decode.list
  let write_bag = Ormelgen_codec_runtime.Encode.list
end

(* The abstract type ext of validators/drawing.ormel is a JSON tree, kept as it is. *)
let write_ext _ (x : Yojson.Safe.t) = x
let read_ext _ (json : Yojson.Safe.t) = json

module Checks = struct
  let stamp x = x
  let unstamp x = x
end

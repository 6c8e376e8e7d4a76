(* The JSON tree of the native build; the BuckleScript build has its own (bs/codec_json.ml). *)
type t = Yojson.Safe.t

(* The modules of the -bs golden and end-to-end schemas that do not touch the JSON tree, for
   both compilers: wrappers, the codecs of external types and functions that schemas name.
   Included by stubs.ml here and by ../../bucklescript/stubs.ml. *)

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

(* The hand-written modules that the -bs golden schemas name: adapters, wrappers and the
   codecs of external types. *)

let swap_tag = function
  | `Assoc [ (k, v) ] -> `List [ `String k; v ]
  | `List [ `String k; v ] -> `Assoc [ (k, v) ]
  | j -> j

module Tag_adapter = struct
  let normalize = swap_tag
  let restore = swap_tag
end

module Rec_adapter = struct
  let norm = Fun.id
  let rest = Fun.id
end

module Ints = struct
  type t = int list

  let wrap = Fun.id
  let unwrap = Fun.id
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

type point = { x : int; label : string option; n : int }
type color = [ `Red | `Rgb of int ]
type shade = Dark | Light of (int * float)
type 'a box = 'a list option

val read_point :  point Ormelgen_codec_runtime.Decode.t

val write_point :  point Ormelgen_codec_runtime.Encode.t

val read_color :  color Ormelgen_codec_runtime.Decode.t

val write_color :  color Ormelgen_codec_runtime.Encode.t

val read_shade :  shade Ormelgen_codec_runtime.Decode.t

val write_shade :  shade Ormelgen_codec_runtime.Encode.t

val read_box : 'a Ormelgen_codec_runtime.Decode.t -> 'a box Ormelgen_codec_runtime.Decode.t

val write_box : 'a Ormelgen_codec_runtime.Encode.t -> 'a box Ormelgen_codec_runtime.Encode.t

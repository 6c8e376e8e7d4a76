type point = { x : int; label : string option; n : int }
type color = [ `Red | `Rgb of int ]
type shade = Dark | Light of (int * float)
type 'a box = 'a list option

let write_point = (
  Ormelgen_codec_runtime.Encode.make (fun (t : point) ->
    (
    Ormelgen_codec_runtime.Encode.obj
      [
          Ormelgen_codec_runtime.Encode.field
            (
            Ormelgen_codec_runtime.Encode.int
            )
          ~name:"x"
          t.x
        ;
          Ormelgen_codec_runtime.Encode.field_o
            (
            Ormelgen_codec_runtime.Encode.string
            )
          ~name:"label"
          t.label
        ;
          Ormelgen_codec_runtime.Encode.field
            (
            Ormelgen_codec_runtime.Encode.int
            )
          ~name:"n"
          t.n
      ]
    )
  )
)
let read_point = (
  Ormelgen_codec_runtime.Decode.make (fun json ->
    (
      ({
          x =
            Ormelgen_codec_runtime.Decode.decode
            (
              Ormelgen_codec_runtime.Decode.int
              |> Ormelgen_codec_runtime.Decode.field "x"
            ) json;
          label =
            Ormelgen_codec_runtime.Decode.decode
            (
              Ormelgen_codec_runtime.Decode.string
              |> Ormelgen_codec_runtime.Decode.fieldOptional "label"
            ) json;
          n =
            Ormelgen_codec_runtime.Decode.decode
            (
              Ormelgen_codec_runtime.Decode.int
              |> Ormelgen_codec_runtime.Decode.fieldDefault "n" 0
            ) json;
      } : point)
    )
  )
)
let write_color = (
  Ormelgen_codec_runtime.Encode.make (fun (x : _) -> match x with
    | `Red ->
    Ormelgen_codec_runtime.Encode.constr0 "Red"
    | `Rgb x ->
    Ormelgen_codec_runtime.Encode.constr1 "Rgb" (
      Ormelgen_codec_runtime.Encode.int
    ) x
  )
)
let read_color = (
  Ormelgen_codec_runtime.Decode.enum
  [
      (
      "Red"
      ,
        `Single (`Red)
      )
    ;
      (
      "Rgb"
      ,
        `Decode (
        Ormelgen_codec_runtime.Decode.int
        |> Ormelgen_codec_runtime.Decode.map (fun x -> ((`Rgb x) : _))
        )
      )
  ]
)
let write_shade = (
  Ormelgen_codec_runtime.Encode.adapter Ormelgen_runtime.Json_adapter.One_field.restore (
    Ormelgen_codec_runtime.Encode.make (fun (x : shade) -> match x with
      | Dark ->
      Ormelgen_codec_runtime.Encode.constr0 "Dark"
      | Light x ->
      Ormelgen_codec_runtime.Encode.constr1 "Light" (
        Ormelgen_codec_runtime.Encode.tuple2
          (
            Ormelgen_codec_runtime.Encode.int
          )
          (
            Ormelgen_codec_runtime.Encode.float
          )
      ) x
    )
  )
)
let read_shade = (
  Ormelgen_codec_runtime.Decode.adapter Ormelgen_runtime.Json_adapter.One_field.normalize (
    Ormelgen_codec_runtime.Decode.enum
    [
        (
        "Dark"
        ,
          `Single (Dark: shade)
        )
      ;
        (
        "Light"
        ,
          `Decode (
          Ormelgen_codec_runtime.Decode.tuple2
            (
              Ormelgen_codec_runtime.Decode.int
            )
            (
              Ormelgen_codec_runtime.Decode.float
            )
          |> Ormelgen_codec_runtime.Decode.map (fun x -> ((Light x) : shade))
          )
        )
    ]
  )
)
let write_box write__a = (
  Ormelgen_codec_runtime.Encode.option_as_constr (
    Ormelgen_codec_runtime.Encode.list (
      write__a
    )
  )
)
let read_box read__a = (
  Ormelgen_codec_runtime.Decode.option_as_constr (
    Ormelgen_codec_runtime.Decode.list (
      read__a
    )
  )
)

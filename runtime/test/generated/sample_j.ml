type t = Sample_t.t = { name : string; repr : string option; count : int }
type pair = Sample_t.pair
type bag = Sample_t.bag = { items : int list; extra : int option; big : Int64.t; small : char; ratio : float }
type color = Sample_t.color = Red | Rgb of (int * int * int)

let write_t : _ -> t -> _ = (
  fun ob (x : t) ->
    Buffer.add_char ob '{';
    let is_first = ref true in
    if !is_first then
      is_first := false
    else
      Buffer.add_char ob ',';
    Buffer.add_string ob "\"name\":";
    (
      Yojson.Safe.write_string
    )
      ob x.name;
    (match x.repr with None -> () | Some x ->
      if !is_first then
        is_first := false
      else
        Buffer.add_char ob ',';
      Buffer.add_string ob "\"repr\":";
      (
        Yojson.Safe.write_string
      )
        ob x;
    );
    if x.count <> 0 then (
      if !is_first then
        is_first := false
      else
        Buffer.add_char ob ',';
      Buffer.add_string ob "\"count\":";
      (
        Yojson.Safe.write_int
      )
        ob x.count;
    );
    Buffer.add_char ob '}';
)
let string_of_t ?(len = 1024) x =
  let ob = Buffer.create len in
  write_t ob x;
  Buffer.contents ob
let read_t = (
  fun p lb ->
    Yojson.Safe.read_space p lb;
    Yojson.Safe.read_lcurl p lb;
    let field_name = ref (None) in
    let field_repr = ref (None) in
    let field_count = ref (0) in
    try
      Yojson.Safe.read_space p lb;
      Yojson.Safe.read_object_end lb;
      Yojson.Safe.read_space p lb;
      let f =
        fun s pos len ->
          match String.sub s pos len with
          | "name" -> 0
          | "repr" -> 1
          | "count" -> 2
          | _ -> -1
      in
      let i = Yojson.Safe.map_ident p f lb in
      Ormelgen_runtime.Oj_run.read_until_field_value p lb;
      (
        match i with
          | 0 ->
            field_name := (
              Some (
                (
                  Ormelgen_runtime.Oj_run.read_string
                ) p lb
              )
            );
          | 1 ->
            if not (Yojson.Safe.read_null_if_possible p lb) then (
              field_repr := (
                Some (
                  (
                    Ormelgen_runtime.Oj_run.read_string
                  ) p lb
                )
              );
            )
          | 2 ->
            if not (Yojson.Safe.read_null_if_possible p lb) then (
              field_count := (
                (
                  Ormelgen_runtime.Oj_run.read_int
                ) p lb
              );
            )
          | _ -> (
              Yojson.Safe.skip_json p lb
            )
      );
      while true do
        Yojson.Safe.read_space p lb;
        Yojson.Safe.read_object_sep p lb;
        Yojson.Safe.read_space p lb;
        let f =
          fun s pos len ->
            match String.sub s pos len with
            | "name" -> 0
            | "repr" -> 1
            | "count" -> 2
            | _ -> -1
        in
        let i = Yojson.Safe.map_ident p f lb in
        Ormelgen_runtime.Oj_run.read_until_field_value p lb;
        (
          match i with
            | 0 ->
              field_name := (
                Some (
                  (
                    Ormelgen_runtime.Oj_run.read_string
                  ) p lb
                )
              );
            | 1 ->
              if not (Yojson.Safe.read_null_if_possible p lb) then (
                field_repr := (
                  Some (
                    (
                      Ormelgen_runtime.Oj_run.read_string
                    ) p lb
                  )
                );
              )
            | 2 ->
              if not (Yojson.Safe.read_null_if_possible p lb) then (
                field_count := (
                  (
                    Ormelgen_runtime.Oj_run.read_int
                  ) p lb
                );
              )
            | _ -> (
                Yojson.Safe.skip_json p lb
              )
        );
      done;
      assert false;
    with Yojson.End_of_object -> (
        (
          {
            name = (match !field_name with Some x -> x | None -> Ormelgen_runtime.Oj_run.missing_field p "name");
            repr = !field_repr;
            count = !field_count;
          }
         : t)
      )
)
let t_of_string s =
  read_t (Yojson.Safe.init_lexer ()) (Lexing.from_string s)
let write_int_option = (
  Ormelgen_runtime.Oj_run.write_option (
    Yojson.Safe.write_int
  )
)
let read_int_option = (
  fun p lb ->
    Yojson.Safe.read_space p lb;
    match Yojson.Safe.start_any_variant p lb with
      | `Edgy_bracket -> (
          match Yojson.Safe.read_ident p lb with
            | "None" ->
              Yojson.Safe.read_space p lb;
              Yojson.Safe.read_gt p lb;
              (None : _ option)
            | "Some" ->
              Ormelgen_runtime.Oj_run.read_until_field_value p lb;
              let x = (
                  Ormelgen_runtime.Oj_run.read_int
                ) p lb
              in
              Yojson.Safe.read_space p lb;
              Yojson.Safe.read_gt p lb;
              (Some x : _ option)
            | x ->
              Ormelgen_runtime.Oj_run.invalid_variant_tag p x
        )
      | `Double_quote -> (
          match Yojson.Safe.finish_string p lb with
            | "None" ->
              (None : _ option)
            | x ->
              Ormelgen_runtime.Oj_run.invalid_variant_tag p x
        )
      | `Square_bracket -> (
          match Ormelgen_runtime.Oj_run.read_string p lb with
            | "Some" ->
              Yojson.Safe.read_space p lb;
              Yojson.Safe.read_comma p lb;
              Yojson.Safe.read_space p lb;
              let x = (
                  Ormelgen_runtime.Oj_run.read_int
                ) p lb
              in
              Yojson.Safe.read_space p lb;
              Yojson.Safe.read_rbr p lb;
              (Some x : _ option)
            | x ->
              Ormelgen_runtime.Oj_run.invalid_variant_tag p x
        )
)
let read_pair = (
  fun p lb ->
    Yojson.Safe.read_space p lb;
    let std_tuple = Yojson.Safe.start_any_tuple p lb in
    let len = ref 0 in
    let end_of_tuple = ref false in
    (try
      let x0 =
        let x =
          (
            Ormelgen_runtime.Oj_run.read_int
          ) p lb
        in
        incr len;
        (try
          Yojson.Safe.read_space p lb;
          Yojson.Safe.read_tuple_sep2 p std_tuple lb;
        with Yojson.End_of_tuple -> end_of_tuple := true);
        x
      in
      let x1 =
        if !end_of_tuple then (0)
        else (
          let x = (
            (
              Ormelgen_runtime.Oj_run.read_int
            ) p lb
          ) in
          incr len;
          (try
            Yojson.Safe.read_space p lb;
            Yojson.Safe.read_tuple_sep2 p std_tuple lb;
          with Yojson.End_of_tuple ->
            end_of_tuple := true);
          x
        )
      in
      if not !end_of_tuple then (
        try
          while true do
            Yojson.Safe.skip_json p lb;
            Yojson.Safe.read_space p lb;
            Yojson.Safe.read_tuple_sep2 p std_tuple lb;
          done
        with Yojson.End_of_tuple -> ()
      );
      (x0, x1)
    with Yojson.End_of_tuple ->
      Ormelgen_runtime.Oj_run.missing_tuple_fields p !len [ 0 ]);
)
let write_bag : _ -> bag -> _ = (
  fun ob (x : bag) ->
    Buffer.add_char ob '{';
    let is_first = ref true in
    if !is_first then
      is_first := false
    else
      Buffer.add_char ob ',';
    Buffer.add_string ob "\"items\":";
    (
      Ormelgen_runtime.Oj_run.write_list (
        Yojson.Safe.write_int
      )
    )
      ob x.items;
    if !is_first then
      is_first := false
    else
      Buffer.add_char ob ',';
    Buffer.add_string ob "\"extra\":";
    (
      Ormelgen_runtime.Oj_run.write_nullable (
        Yojson.Safe.write_int
      )
    )
      ob x.extra;
    if !is_first then
      is_first := false
    else
      Buffer.add_char ob ',';
    Buffer.add_string ob "\"big\":";
    (
      Ormelgen_runtime.Oj_run.write_int64
    )
      ob x.big;
    if !is_first then
      is_first := false
    else
      Buffer.add_char ob ',';
    Buffer.add_string ob "\"small\":";
    (
      Ormelgen_runtime.Oj_run.write_int8
    )
      ob x.small;
    if !is_first then
      is_first := false
    else
      Buffer.add_char ob ',';
    Buffer.add_string ob "\"ratio\":";
    (
      Ormelgen_runtime.Oj_run.write_float_as_int
    )
      ob x.ratio;
    Buffer.add_char ob '}';
)
let write_color = (
  Ormelgen_runtime.Oj_run.write_with_adapter Ormelgen_runtime.Json_adapter.One_field.restore (
    fun ob x ->
      match x with
        | Red -> Buffer.add_string ob "<\"Red\">"
        | Rgb x ->
          Buffer.add_string ob "<\"Rgb\":";
          (
            fun ob x ->
              Buffer.add_char ob '(';
              (let x, _, _ = x in
              (
                Yojson.Safe.write_int
              ) ob x
              );
              Buffer.add_char ob ',';
              (let _, x, _ = x in
              (
                Yojson.Safe.write_int
              ) ob x
              );
              Buffer.add_char ob ',';
              (let _, _, x = x in
              (
                Yojson.Safe.write_int
              ) ob x
              );
              Buffer.add_char ob ')';
          ) ob x;
          Buffer.add_char ob '>'
  )
)
let read_color = (
  Ormelgen_runtime.Oj_run.read_with_adapter Ormelgen_runtime.Json_adapter.One_field.normalize (
    fun p lb ->
      Yojson.Safe.read_space p lb;
      match Yojson.Safe.start_any_variant p lb with
        | `Edgy_bracket -> (
            match Yojson.Safe.read_ident p lb with
              | "Red" ->
                Yojson.Safe.read_space p lb;
                Yojson.Safe.read_gt p lb;
                (Red : color)
              | x ->
                Ormelgen_runtime.Oj_run.invalid_variant_tag p x
          )
        | `Double_quote -> (
            match Yojson.Safe.finish_string p lb with
              | "Red" ->
                (Red : color)
              | x ->
                Ormelgen_runtime.Oj_run.invalid_variant_tag p x
          )
        | `Square_bracket -> (
            match Ormelgen_runtime.Oj_run.read_string p lb with
              | "Rgb" ->
                Yojson.Safe.read_space p lb;
                Yojson.Safe.read_comma p lb;
                Yojson.Safe.read_space p lb;
                let x = (
                    Ormelgen_runtime.Oj_run.read_array (
                      Ormelgen_runtime.Oj_run.read_int
                    )
                  ) p lb
                in
                Yojson.Safe.read_space p lb;
                Yojson.Safe.read_rbr p lb;
                (match x with
                 | [| r; g; b |] -> (Rgb (r, g, b) : color)
                 | _ -> Ormelgen_runtime.Oj_run.invalid_variant_tag p "Rgb")
              | x ->
                Ormelgen_runtime.Oj_run.invalid_variant_tag p x
          )
  )
)
(* A reader generated with -j-strict-fields, for a record without fields. *)
let read_strict = (
  fun p lb ->
    Yojson.Safe.read_space p lb;
    Yojson.Safe.read_lcurl p lb;
    try
      Yojson.Safe.read_space p lb;
      Yojson.Safe.read_object_end lb;
      Yojson.Safe.read_space p lb;
      let f =
        fun s pos len ->
          (!Ormelgen_runtime.Util.Json.unknown_field_handler) "sample.ormel, line 9" (String.sub s pos len); -1
      in
      let i = Yojson.Safe.map_ident p f lb in
      Ormelgen_runtime.Oj_run.read_until_field_value p lb;
      (
        match i with
          | _ -> (
              Yojson.Safe.skip_json p lb
            )
      );
      while true do
        Yojson.Safe.read_space p lb;
        Yojson.Safe.read_object_sep p lb;
      done;
      assert false;
    with Yojson.End_of_object -> ()
)
type flags = Sample_t.flags
type codes = Sample_t.codes
type sizes = Sample_t.sizes
type stamps = Sample_t.stamps
type nothing = Sample_t.nothing
type any = Sample_t.any
type mean = Sample_t.mean
type std_any_option = Sample_t.std_any_option

let write_flags = (
  Ormelgen_runtime.Oj_run.write_list (
    Yojson.Safe.write_bool
  )
)
let read_flags = (
  Ormelgen_runtime.Oj_run.read_list (
    Ormelgen_runtime.Oj_run.read_bool
  )
)
let write_codes = (
  Ormelgen_runtime.Oj_run.write_array (
    Ormelgen_runtime.Oj_run.write_int8
  )
)
let read_codes = (
  Ormelgen_runtime.Oj_run.read_array (
    Ormelgen_runtime.Oj_run.read_int8
  )
)
let write_sizes = (
  Ormelgen_runtime.Oj_run.write_assoc_list (
    Yojson.Safe.write_string
  ) (
    Ormelgen_runtime.Oj_run.write_int32
  )
)
let read_sizes = (
  Ormelgen_runtime.Oj_run.read_assoc_list (
    Ormelgen_runtime.Oj_run.read_string
  ) (
    Ormelgen_runtime.Oj_run.read_int32
  )
)
let write_stamps = (
  Ormelgen_runtime.Oj_run.write_assoc_array (
    Yojson.Safe.write_string
  ) (
    Ormelgen_runtime.Oj_run.write_int64
  )
)
let read_stamps = (
  Ormelgen_runtime.Oj_run.read_assoc_array (
    Ormelgen_runtime.Oj_run.read_string
  ) (
    Ormelgen_runtime.Oj_run.read_int64
  )
)
let write_nothing = (
  Yojson.Safe.write_null
)
let read_nothing = (
  Ormelgen_runtime.Oj_run.read_null
)
let write_any = (
  Yojson.Safe.write_json
)
let read_any = (
  Ormelgen_runtime.Oj_run.read_json
)
let write_mean = (
  Ormelgen_runtime.Oj_run.write_float_as_int
)
let read_mean = (
  Ormelgen_runtime.Oj_run.read_number
)
(* Written with -j-std. *)
let write_std_any_option = (
  Ormelgen_runtime.Oj_run.write_std_option (
    Yojson.Safe.write_json
  )
)

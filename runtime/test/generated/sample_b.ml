type row = Sample_t.row = { id : int; label : string option; score : float }
type rows = Sample_t.rows
type pair = Sample_t.pair
type color = Sample_t.color = Red | Rgb of (int * int * int)
type int_list = int list

let row_tag = Bi_io.record_tag
let write_untagged_row : Bi_outbuf.t -> row -> unit = (
  fun ob x ->
    let len = ref 2 in
    let x_label = x.label in
    if x_label != None then incr len;
    Bi_vint.write_uvint ob !len;
    Bi_outbuf.add_char4 ob '\128' '\000' '[' '\219';
    (
      Bi_io.write_svint
    ) ob x.id;
    (match x_label with None -> () | Some x ->
      Bi_outbuf.add_char4 ob '\239' '\175' '\r' '\244';
      (
        Bi_io.write_string
      ) ob x;
    );
    Bi_outbuf.add_char4 ob '\248' '\217' 's' 'R';
    (
      Bi_io.write_float64
    ) ob x.score;
)
let write_row ob x =
  Bi_io.write_tag ob Bi_io.record_tag;
  write_untagged_row ob x
let string_of_row ?(len = 1024) x =
  let ob = Bi_outbuf.create len in
  write_row ob x;
  Bi_outbuf.contents ob
let get_row_reader = (
  fun tag ->
    if tag <> 21 then Ormelgen_runtime.Ob_run.read_error () else
      fun ib ->
        let field_id = ref (Obj.magic (Sys.opaque_identity 0.0)) in
        let field_label = ref (None) in
        let field_score = ref (Obj.magic (Sys.opaque_identity 0.0)) in
        let bits0 = ref 0 in
        let len = Bi_vint.read_uvint ib in
        for i = 1 to len do
          match Bi_io.read_field_hashtag ib with
            | 23515 ->
              field_id := (
                (
                  Ormelgen_runtime.Ob_run.read_int
                ) ib
              );
              bits0 := !bits0 lor 0x1;
            | -273740300 ->
              field_label := (
                Some (
                  (
                    Ormelgen_runtime.Ob_run.read_string
                  ) ib
                )
              );
            | -119966894 ->
              field_score := (
                (
                  Ormelgen_runtime.Ob_run.read_float64
                ) ib
              );
              bits0 := !bits0 lor 0x2;
            | _ -> Ormelgen_runtime.Ob_run.skip ib
        done;
        if !bits0 <> 0x3 then Ormelgen_runtime.Ob_run.missing_fields [| !bits0 |] [| "id"; "score" |];
        (
          {
            id = !field_id;
            label = !field_label;
            score = !field_score;
          }
         : row)
)
let read_row = (
  fun ib ->
    if Bi_io.read_tag ib <> 21 then Ormelgen_runtime.Ob_run.read_error_at ib;
    get_row_reader 21 ib
)
let row_of_string ?pos s =
  read_row (Bi_inbuf.from_string ?pos s)
let rows_tag = Bi_io.table_tag
let write_untagged_rows = (
  fun ob x ->
    let len = List.length x in
    Bi_vint.write_uvint ob len;
    if len > 0 then (
      Bi_vint.write_uvint ob 3;
      Bi_io.write_hashtag ob (23515) true;
      Bi_io.write_tag ob Bi_io.svint_tag;
      Bi_io.write_hashtag ob (-273740300) true;
      Bi_io.write_tag ob Bi_io.num_variant_tag;
      Bi_io.write_hashtag ob (-119966894) true;
      Bi_io.write_tag ob Bi_io.float64_tag;
      Ormelgen_runtime.Ob_run.list_iter2 (fun ob x ->
        (
          Bi_io.write_untagged_svint
        )
          ob x.id;
        (
          Ormelgen_runtime.Ob_run.write_untagged_option (
            Bi_io.write_string
          )
        )
          ob x.label;
        (
          Bi_io.write_untagged_float64
        )
          ob x.score;
      ) ob x;
    );
)
let write_rows ob x =
  Bi_io.write_tag ob Bi_io.table_tag;
  write_untagged_rows ob x
let get_rows_reader = (
  function
    | 25 ->
      (fun ib ->
        let row_num = Bi_vint.read_uvint ib in
        if row_num = 0 then [ ]
        else
          let col_num = Ormelgen_runtime.Ob_run.read_column_count row_num ib in
          let field_id = ref (Obj.magic (Sys.opaque_identity 0.0)) in
          let field_label = ref (None) in
          let field_score = ref (Obj.magic (Sys.opaque_identity 0.0)) in
          let bits0 = ref 0 in
          let readers =
            Ormelgen_runtime.Ob_run.array_init2 col_num ib (
              fun col ib ->
                let h = Bi_io.read_field_hashtag ib in
                let tag = Bi_io.read_tag ib in
                match h with
                  | 23515 ->
                    bits0 := !bits0 lor 0x1;
                    let read =
                      (
                        Ormelgen_runtime.Ob_run.get_int_reader
                      )
                        tag
                    in
                    (fun ib -> field_id := read ib)
                  | -273740300 ->
                    let read =
                      (
                        fun tag ->
                          if tag <> 22 then Ormelgen_runtime.Ob_run.read_error () else
                            fun ib ->
                              match Char.code (Bi_inbuf.read_char ib) with
                                | 0 -> None
                                | 0x80 ->
                                  Some (
                                    (
                                      Ormelgen_runtime.Ob_run.read_string
                                    )
                                      ib
                                  )
                                | _ -> Ormelgen_runtime.Ob_run.read_error_at ib
                      )
                        tag
                    in
                    (fun ib -> field_label := read ib)
                  | -119966894 ->
                    bits0 := !bits0 lor 0x2;
                    let read =
                      (
                        Ormelgen_runtime.Ob_run.get_float64_reader
                      )
                        tag
                    in
                    (fun ib -> field_score := read ib)
                  | _ -> Ormelgen_runtime.Ob_run.skip_untagged tag
            )
          in
          if !bits0 <> 0x3 then Ormelgen_runtime.Ob_run.missing_fields [| !bits0 |] [| "id"; "score" |];
          let a = Array.make row_num (Obj.magic 0) in
          for row = 0 to row_num - 1 do
            for i = 0 to Array.length readers - 1 do
              readers.(i) ib
            done;
            a.(row) <-
              {
                id = !field_id;
                label = !field_label;
                score = !field_score;
              }
          done;
          Array.to_list a
      )
    | 19 ->
      (fun ib ->
        Ormelgen_runtime.Ob_run.read_list_value (
          get_row_reader
        ) ib
      )
    | _ -> Ormelgen_runtime.Ob_run.read_error ()
)
let read_rows = (
  fun ib ->
    match Bi_io.read_tag ib with
      | 25 -> get_rows_reader 25 ib
      | 19 -> get_rows_reader 19 ib
      | _ -> Ormelgen_runtime.Ob_run.read_error_at ib
)
let write_pair = (
  fun ob x ->
    Bi_io.write_tag ob Bi_io.tuple_tag;
    Bi_vint.write_uvint ob 2;
    (
      let x, _ = x in (
        Bi_io.write_svint
      ) ob x
    );
    (
      let _, x = x in (
        Bi_io.write_svint
      ) ob x
    );
)
let read_pair = (
  fun ib ->
    if Bi_io.read_tag ib <> 20 then Ormelgen_runtime.Ob_run.read_error_at ib;
    let len = Bi_vint.read_uvint ib in
    if len < 1 then Ormelgen_runtime.Ob_run.missing_tuple_fields len [ 0 ];
    let x0 =
      (
        Ormelgen_runtime.Ob_run.read_int
      ) ib
    in
    let x1 =
      if len >= 2 then (
        Ormelgen_runtime.Ob_run.read_int
      ) ib
      else
        0
    in
    for i = 2 to len - 1 do Ormelgen_runtime.Ob_run.skip ib done;
    (x0, x1)
)
let write_color = (
  fun ob x ->
    Bi_io.write_tag ob Bi_io.variant_tag;
    match x with
      | Red -> Bi_outbuf.add_char4 ob '\000' '>' '\145' '1'
      | Rgb x ->
        Bi_outbuf.add_char4 ob '\128' '>' '\146' '\237';
        (
          fun ob x ->
            Bi_io.write_tag ob Bi_io.tuple_tag;
            Bi_vint.write_uvint ob 3;
            (let x, _, _ = x in (Bi_io.write_svint) ob x);
            (let _, x, _ = x in (Bi_io.write_svint) ob x);
            (let _, _, x = x in (Bi_io.write_svint) ob x);
        ) ob x
)
let read_color = (
  fun ib ->
    if Bi_io.read_tag ib <> 23 then Ormelgen_runtime.Ob_run.read_error_at ib;
    Bi_io.read_hashtag ib (fun ib h has_arg ->
      match h, has_arg with
        | 4100401, false -> (Red : color)
        | 4100845, true -> (Rgb (
            (
              fun ib ->
                if Bi_io.read_tag ib <> 20 then Ormelgen_runtime.Ob_run.read_error_at ib;
                let len = Bi_vint.read_uvint ib in
                if len < 3 then Ormelgen_runtime.Ob_run.missing_tuple_fields len [ 0; 1; 2 ];
                let x0 = (Ormelgen_runtime.Ob_run.read_int) ib in
                let x1 = (Ormelgen_runtime.Ob_run.read_int) ib in
                let x2 = (Ormelgen_runtime.Ob_run.read_int) ib in
                for i = 3 to len - 1 do Ormelgen_runtime.Ob_run.skip ib done;
                (x0, x1, x2)
            ) ib
          ) : color)
        | _ -> Ormelgen_runtime.Ob_run.unsupported_variant h has_arg
    )
)
let write_untagged_int_list = (
  Ormelgen_runtime.Ob_run.write_untagged_list
    Bi_io.svint_tag
    (
      Bi_io.write_untagged_svint
    )
)
let get_int_list_reader = (
  Ormelgen_runtime.Ob_run.get_list_reader (
    Ormelgen_runtime.Ob_run.get_int_reader
  )
)
let read_int_list = (
  Ormelgen_runtime.Ob_run.read_list (
    Ormelgen_runtime.Ob_run.get_int_reader
  )
)
let write_label_option ob x =
  Bi_io.write_tag ob Bi_io.num_variant_tag;
  (
    Ormelgen_runtime.Ob_run.write_untagged_option (
      Bi_io.write_string
    )
  ) ob x
let read_label_option = (
  fun ib ->
    if Bi_io.read_tag ib <> 22 then Ormelgen_runtime.Ob_run.read_error_at ib;
    match Char.code (Bi_inbuf.read_char ib) with
      | 0 -> None
      | 0x80 ->
        Some (
          (
            Ormelgen_runtime.Ob_run.read_string
          )
            ib
        )
      | _ -> Ormelgen_runtime.Ob_run.read_error_at ib
)
type scalars = Sample_t.scalars = { u : unit; b : bool; c : char; i32 : int32; i64 : int64; f32 : float; f64 : float; s : string }
type scalars_table = Sample_t.scalars_table
type ids = Sample_t.ids

let write_untagged_scalars : Bi_outbuf.t -> scalars -> unit = (
  fun ob x ->
    Bi_vint.write_uvint ob 8;
    Bi_outbuf.add_char4 ob '\128' '\000' '\000' 'u';
    (
      Bi_io.write_unit
    ) ob x.u;
    Bi_outbuf.add_char4 ob '\128' '\000' '\000' 'b';
    (
      Bi_io.write_bool
    ) ob x.b;
    Bi_outbuf.add_char4 ob '\128' '\000' '\000' 'c';
    (
      Bi_io.write_char
    ) ob x.c;
    Bi_outbuf.add_char4 ob '\128' 'O' '\217' 'H';
    (
      Bi_io.write_int32
    ) ob x.i32;
    Bi_outbuf.add_char4 ob '\128' 'O' '\219' '\231';
    (
      Bi_io.write_int64
    ) ob x.i64;
    Bi_outbuf.add_char4 ob '\128' 'M' '\146' '\133';
    (
      Bi_io.write_float32
    ) ob x.f32;
    Bi_outbuf.add_char4 ob '\128' 'M' '\149' '$';
    (
      Bi_io.write_float64
    ) ob x.f64;
    Bi_outbuf.add_char4 ob '\128' '\000' '\000' 's';
    (
      Bi_io.write_string
    ) ob x.s;
)
let write_scalars ob x =
  Bi_io.write_tag ob Bi_io.record_tag;
  write_untagged_scalars ob x
let get_scalars_reader = (
  fun tag ->
    if tag <> 21 then Ormelgen_runtime.Ob_run.read_error () else
      fun ib ->
        let field_u = ref (Obj.magic (Sys.opaque_identity 0.0)) in
        let field_b = ref (Obj.magic (Sys.opaque_identity 0.0)) in
        let field_c = ref (Obj.magic (Sys.opaque_identity 0.0)) in
        let field_i32 = ref (Obj.magic (Sys.opaque_identity 0.0)) in
        let field_i64 = ref (Obj.magic (Sys.opaque_identity 0.0)) in
        let field_f32 = ref (Obj.magic (Sys.opaque_identity 0.0)) in
        let field_f64 = ref (Obj.magic (Sys.opaque_identity 0.0)) in
        let field_s = ref (Obj.magic (Sys.opaque_identity 0.0)) in
        let bits0 = ref 0 in
        let len = Bi_vint.read_uvint ib in
        for i = 1 to len do
          match Bi_io.read_field_hashtag ib with
            | 117 ->
              field_u := (
                (
                  Ormelgen_runtime.Ob_run.read_unit
                ) ib
              );
              bits0 := !bits0 lor 0x1;
            | 98 ->
              field_b := (
                (
                  Ormelgen_runtime.Ob_run.read_bool
                ) ib
              );
              bits0 := !bits0 lor 0x2;
            | 99 ->
              field_c := (
                (
                  Ormelgen_runtime.Ob_run.read_char
                ) ib
              );
              bits0 := !bits0 lor 0x4;
            | 5232968 ->
              field_i32 := (
                (
                  Ormelgen_runtime.Ob_run.read_int32
                ) ib
              );
              bits0 := !bits0 lor 0x8;
            | 5233639 ->
              field_i64 := (
                (
                  Ormelgen_runtime.Ob_run.read_int64
                ) ib
              );
              bits0 := !bits0 lor 0x10;
            | 5083781 ->
              field_f32 := (
                (
                  Ormelgen_runtime.Ob_run.read_float32
                ) ib
              );
              bits0 := !bits0 lor 0x20;
            | 5084452 ->
              field_f64 := (
                (
                  Ormelgen_runtime.Ob_run.read_float64
                ) ib
              );
              bits0 := !bits0 lor 0x40;
            | 115 ->
              field_s := (
                (
                  Ormelgen_runtime.Ob_run.read_string
                ) ib
              );
              bits0 := !bits0 lor 0x80;
            | _ -> Ormelgen_runtime.Ob_run.skip ib
        done;
        if !bits0 <> 0xff then Ormelgen_runtime.Ob_run.missing_fields [| !bits0 |] [| "u"; "b"; "c"; "i32"; "i64"; "f32"; "f64"; "s" |];
        (
          {
            u = !field_u;
            b = !field_b;
            c = !field_c;
            i32 = !field_i32;
            i64 = !field_i64;
            f32 = !field_f32;
            f64 = !field_f64;
            s = !field_s;
          }
         : scalars)
)
let read_scalars = (
  fun ib ->
    if Bi_io.read_tag ib <> 21 then Ormelgen_runtime.Ob_run.read_error_at ib;
    get_scalars_reader 21 ib
)
(* A table of records held in an OCaml array. *)
let write_untagged_scalars_table = (
  fun ob x ->
    let len = Array.length x in
    Bi_vint.write_uvint ob len;
    if len > 0 then (
      Bi_vint.write_uvint ob 8;
      Bi_io.write_hashtag ob (117) true;
      Bi_io.write_tag ob Bi_io.unit_tag;
      Bi_io.write_hashtag ob (98) true;
      Bi_io.write_tag ob Bi_io.bool_tag;
      Bi_io.write_hashtag ob (99) true;
      Bi_io.write_tag ob Bi_io.int8_tag;
      Bi_io.write_hashtag ob (5232968) true;
      Bi_io.write_tag ob Bi_io.int32_tag;
      Bi_io.write_hashtag ob (5233639) true;
      Bi_io.write_tag ob Bi_io.int64_tag;
      Bi_io.write_hashtag ob (5083781) true;
      Bi_io.write_tag ob Bi_io.float32_tag;
      Bi_io.write_hashtag ob (5084452) true;
      Bi_io.write_tag ob Bi_io.float64_tag;
      Bi_io.write_hashtag ob (115) true;
      Bi_io.write_tag ob Bi_io.string_tag;
      Ormelgen_runtime.Ob_run.array_iter2 (fun ob x ->
        (
          Bi_io.write_untagged_unit
        )
          ob x.u;
        (
          Bi_io.write_untagged_bool
        )
          ob x.b;
        (
          Bi_io.write_untagged_char
        )
          ob x.c;
        (
          Bi_io.write_untagged_int32
        )
          ob x.i32;
        (
          Bi_io.write_untagged_int64
        )
          ob x.i64;
        (
          Bi_io.write_untagged_float32
        )
          ob x.f32;
        (
          Bi_io.write_untagged_float64
        )
          ob x.f64;
        (
          Bi_io.write_untagged_string
        )
          ob x.s;
      ) ob x;
    );
)
let write_scalars_table ob x =
  Bi_io.write_tag ob Bi_io.table_tag;
  write_untagged_scalars_table ob x
let read_scalars_table = (
  fun ib ->
    match Bi_io.read_tag ib with
      | 25 -> 
        let row_num = Bi_vint.read_uvint ib in
        if row_num = 0 then [| |]
        else
          let col_num = Ormelgen_runtime.Ob_run.read_column_count row_num ib in
          let field_u = ref (Obj.magic (Sys.opaque_identity 0.0)) in
          let field_b = ref (Obj.magic (Sys.opaque_identity 0.0)) in
          let field_c = ref (Obj.magic (Sys.opaque_identity 0.0)) in
          let field_i32 = ref (Obj.magic (Sys.opaque_identity 0.0)) in
          let field_i64 = ref (Obj.magic (Sys.opaque_identity 0.0)) in
          let field_f32 = ref (Obj.magic (Sys.opaque_identity 0.0)) in
          let field_f64 = ref (Obj.magic (Sys.opaque_identity 0.0)) in
          let field_s = ref (Obj.magic (Sys.opaque_identity 0.0)) in
          let bits0 = ref 0 in
          let readers =
            Ormelgen_runtime.Ob_run.array_init2 col_num ib (
              fun col ib ->
                let h = Bi_io.read_field_hashtag ib in
                let tag = Bi_io.read_tag ib in
                match h with
                  | 117 ->
                    bits0 := !bits0 lor 0x1;
                    let read =
                      (
                        Ormelgen_runtime.Ob_run.get_unit_reader
                      )
                        tag
                    in
                    (fun ib -> field_u := read ib)
                  | 98 ->
                    bits0 := !bits0 lor 0x2;
                    let read =
                      (
                        Ormelgen_runtime.Ob_run.get_bool_reader
                      )
                        tag
                    in
                    (fun ib -> field_b := read ib)
                  | 99 ->
                    bits0 := !bits0 lor 0x4;
                    let read =
                      (
                        Ormelgen_runtime.Ob_run.get_char_reader
                      )
                        tag
                    in
                    (fun ib -> field_c := read ib)
                  | 5232968 ->
                    bits0 := !bits0 lor 0x8;
                    let read =
                      (
                        Ormelgen_runtime.Ob_run.get_int32_reader
                      )
                        tag
                    in
                    (fun ib -> field_i32 := read ib)
                  | 5233639 ->
                    bits0 := !bits0 lor 0x10;
                    let read =
                      (
                        Ormelgen_runtime.Ob_run.get_int64_reader
                      )
                        tag
                    in
                    (fun ib -> field_i64 := read ib)
                  | 5083781 ->
                    bits0 := !bits0 lor 0x20;
                    let read =
                      (
                        Ormelgen_runtime.Ob_run.get_float32_reader
                      )
                        tag
                    in
                    (fun ib -> field_f32 := read ib)
                  | 5084452 ->
                    bits0 := !bits0 lor 0x40;
                    let read =
                      (
                        Ormelgen_runtime.Ob_run.get_float64_reader
                      )
                        tag
                    in
                    (fun ib -> field_f64 := read ib)
                  | 115 ->
                    bits0 := !bits0 lor 0x80;
                    let read =
                      (
                        Ormelgen_runtime.Ob_run.get_string_reader
                      )
                        tag
                    in
                    (fun ib -> field_s := read ib)
                  | _ -> Ormelgen_runtime.Ob_run.skip_untagged tag
            )
          in
          if !bits0 <> 0xff then Ormelgen_runtime.Ob_run.missing_fields [| !bits0 |] [| "u"; "b"; "c"; "i32"; "i64"; "f32"; "f64"; "s" |];
          let a = Array.make row_num (Obj.magic 0) in
          for row = 0 to row_num - 1 do
            for i = 0 to Array.length readers - 1 do
              readers.(i) ib
            done;
            a.(row) <-
              {
                u = !field_u;
                b = !field_b;
                c = !field_c;
                i32 = !field_i32;
                i64 = !field_i64;
                f32 = !field_f32;
                f64 = !field_f64;
                s = !field_s;
              }
          done;
          a
      | 19 -> 
        Ormelgen_runtime.Ob_run.read_array_value (
          get_scalars_reader
        ) ib
      | _ -> Ormelgen_runtime.Ob_run.read_error_at ib
)
let write_untagged_ids = (
  Ormelgen_runtime.Ob_run.write_untagged_array
    Bi_io.svint_tag
    (
      Bi_io.write_untagged_svint
    )
)
let write_ids ob x =
  Bi_io.write_tag ob Bi_io.array_tag;
  write_untagged_ids ob x
let get_ids_reader = (
  Ormelgen_runtime.Ob_run.get_array_reader (
    Ormelgen_runtime.Ob_run.get_int_reader
  )
)
let read_ids = (
  Ormelgen_runtime.Ob_run.read_array (
    Ormelgen_runtime.Ob_run.get_int_reader
  )
)

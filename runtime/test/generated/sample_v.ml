type pos = Sample_t.pos = { x : int }
type shape = Sample_t.shape
type pos_list = Sample_t.pos_list
type bag = Sample_t.bag = { items : int list; extra : int option; big : Int64.t; small : char; ratio : float }

(* The user's checks that the schema names. *)
let check_x = fun path x ->
    let msg = "Failed check by (fun x -> x >= 0)" in
    if ((fun x -> x >= 0)) x then
      None
    else
      Some (Ormelgen_runtime.Util.Validation.error ~msg path)
let check_shape _ _ = None
let check_l path l = if List.length l > 3 then Some (Ormelgen_runtime.Util.Validation.error ~msg:"too long" path) else None
let check_item path x = if x = 0 then Some (Ormelgen_runtime.Util.Validation.error path) else None

let validate_pos = (
  fun path x ->
    (
      check_x
    ) (`Field "x" :: path) x.x
)
let validate_shape = (
  fun path x ->
    match ( check_shape ) path x with
      | Some _ as err -> err
      | None ->
        match x with
          | `Point x ->
            (
              validate_pos
            ) path x
          | `Empty -> None
)
let validate_pos_list = (
  Ormelgen_runtime.Ov_run.validate_list (
    validate_pos
  )
)
let validate_pair validate__a validate__b = (
  fun path x ->
    match
      (let x, _ = x in
      (
        validate__a
      ) (`Index 0 :: path) x
      )
    with
      | Some _ as err -> err
      | None ->
        (let _, x = x in
        (
          validate__b
        ) (`Index 1 :: path) x
        )
)
let validate_guarded_list = (
  (fun path x ->
    (match ( check_l ) path x with
      | Some _ as err -> err
      | None -> (
          Ormelgen_runtime.Ov_run.validate_list (
            validate_pos
          )
        ) path x
    )
  )
)
let validate_bag = (
  fun path x ->
    match
      (
        Ormelgen_runtime.Ov_run.validate_list (
          check_item
        )
      ) (`Field "items" :: path) x.items
    with
      | Some _ as err -> err
      | None ->
        (
          Ormelgen_runtime.Ov_run.validate_option (
            check_item
          )
        ) (`Field "extra" :: path) x.extra
)
type ids = Sample_t.ids

let validate_ids = (
  Ormelgen_runtime.Ov_run.validate_array (
    check_item
  )
)

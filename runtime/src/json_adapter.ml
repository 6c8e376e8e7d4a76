let normalize_type_field key (json : Yojson.Safe.t) : Yojson.Safe.t =
  match json with
  | `Assoc members -> (
      match List.assoc_opt key members with
      | Some (`String tag) -> `List [ `String tag; json ]
      | _ -> json)
  | _ -> json

let restore_type_field key (json : Yojson.Safe.t) : Yojson.Safe.t =
  match json with
  | `List [ `String tag; `Assoc members ] ->
      `Assoc ((key, `String tag) :: List.filter (fun (k, _) -> k <> key) members)
  | _ -> json

module Type_field = struct
  module Default_settings = struct
    let type_field_key = "type"
  end

  module Make (Param : sig
    val type_field_key : string
  end) =
  struct
    let normalize = normalize_type_field Param.type_field_key
    let restore = restore_type_field Param.type_field_key
  end

  include Make (Default_settings)
end

module One_field = struct
  let normalize (json : Yojson.Safe.t) : Yojson.Safe.t =
    match json with `Assoc [ (k, v) ] -> `List [ `String k; v ] | _ -> json

  let restore (json : Yojson.Safe.t) : Yojson.Safe.t =
    match json with `List [ `String k; v ] -> `Assoc [ (k, v) ] | _ -> json
end

module Type_and_value_fields = struct
  module Make (Param : sig
    val type_field_key : string
    val value_field_key : string
    val known_tags_and_catch_all : (string list * string) option
  end) =
  struct
    let is_known_tag =
      match Param.known_tags_and_catch_all with
      | None -> fun _ -> true
      | Some (tags, _) ->
          let known = Hashtbl.create (2 * List.length tags) in
          List.iter (fun tag -> Hashtbl.replace known tag ()) tags;
          Hashtbl.mem known

    let is_catch_all_tag tag =
      match Param.known_tags_and_catch_all with
      | None -> false
      | Some (_, catch_all) -> tag = catch_all

    (* Only consulted for a tag outside the known list, which requires a
       catch-all. *)
    let catch_all_tag () =
      match Param.known_tags_and_catch_all with
      | Some (_, catch_all) -> catch_all
      | None -> assert false

    let wrap_variant tag (payload : Yojson.Safe.t) : Yojson.Safe.t =
      if is_known_tag tag then `List [ `String tag; payload ]
      else `List [ `String (catch_all_tag ()); `List [ `String tag; payload ] ]

    let wrap_enum tag : Yojson.Safe.t =
      if is_known_tag tag then `String tag else wrap_variant tag `Null

    let normalize (json : Yojson.Safe.t) : Yojson.Safe.t =
      match json with
      | `Assoc members ->
          let tag =
            Yojson.Safe.Util.(to_string (member Param.type_field_key json))
          in
          let has_value = ref false in
          let wrap (k, v) =
            if k <> Param.value_field_key then (k, v)
            else (
              has_value := true;
              (k, wrap_variant tag v))
          in
          (* Reversed twice rather than List.map, whose stack grows with the
             number of members. *)
          let members = List.rev (List.rev_map wrap members) in
          if !has_value then `Assoc members
          else `Assoc ((Param.value_field_key, wrap_enum tag) :: members)
      | _ -> json

    let malformed () = failwith ("Malformed json field " ^ Param.value_field_key)

    (* A value member as (tag, payload if any). *)
    let unwrap_value (v : Yojson.Safe.t) =
      match v with
      | `String tag -> (tag, None)
      | `List [ `String outer; inner ] when is_catch_all_tag outer -> (
          match inner with
          | `List [ `String tag; `Null ] -> (tag, None)
          | `List [ `String tag; payload ] -> (tag, Some payload)
          | _ -> malformed ())
      | `List [ `String tag; payload ] -> (tag, Some payload)
      | _ -> malformed ()

    let restore (json : Yojson.Safe.t) : Yojson.Safe.t =
      match json with
      | `Assoc members ->
          let restore_member (k, v) (tag, kept) =
            if k = Param.value_field_key then (
              let t, payload = unwrap_value v in
              match payload with
              | Some p -> (Some t, (k, p) :: kept)
              | None -> (Some t, kept))
            else if k = Param.type_field_key then (tag, kept)
            else (tag, (k, v) :: kept)
          in
          (* A fold from the last member, in constant stack. *)
          let tag, kept =
            List.fold_left
              (fun acc m -> restore_member m acc)
              (None, []) (List.rev members)
          in
          (match tag with
          | Some t -> `Assoc ((Param.type_field_key, `String t) :: kept)
          | None -> `Assoc kept)
      | _ -> json
end
end

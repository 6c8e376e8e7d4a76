(** Ready-made JSON adapters: functions between a JSON shape that a schema
    cannot describe and the shape that generated sum readers accept. *)

module Type_field : sig
  module Default_settings : sig
    val type_field_key : string
  end

  val normalize : Yojson.Safe.t -> Yojson.Safe.t
  (** [{"type": "c", ...}] becomes [["c", {"type": "c", ...}]]. *)

  val restore : Yojson.Safe.t -> Yojson.Safe.t

  module Make (Param : sig
    val type_field_key : string
  end) : sig
    val normalize : Yojson.Safe.t -> Yojson.Safe.t
    val restore : Yojson.Safe.t -> Yojson.Safe.t
  end
end

val normalize_type_field : string -> Yojson.Safe.t -> Yojson.Safe.t
val restore_type_field : string -> Yojson.Safe.t -> Yojson.Safe.t

module One_field : sig
  val normalize : Yojson.Safe.t -> Yojson.Safe.t
  (** [{"c": v}] becomes [["c", v]]. *)

  val restore : Yojson.Safe.t -> Yojson.Safe.t
end

module Type_and_value_fields : sig
  module Make (Param : sig
    val type_field_key : string
    val value_field_key : string

    val known_tags_and_catch_all : (string list * string) option
    (** With [Some (tags, c)], a tag outside [tags] is passed on inside the
        catch-all variant [c]. *)
  end) : sig
    val normalize : Yojson.Safe.t -> Yojson.Safe.t
    (** Raises [Yojson.Safe.Util.Type_error] for an object without a string
        type member. *)

    val restore : Yojson.Safe.t -> Yojson.Safe.t
    (** Raises [Failure] for a value member of an unknown shape. *)
  end
end

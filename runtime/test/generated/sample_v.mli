type pos = Sample_t.pos = { x : int }
type shape = Sample_t.shape
type pos_list = Sample_t.pos_list
type bag = Sample_t.bag = { items : int list; extra : int option; big : Int64.t; small : char; ratio : float }

val validate_pos :
  Ormelgen_runtime.Util.Validation.path -> pos -> Ormelgen_runtime.Util.Validation.error option
  (** Validate a value of type {!type:pos}. *)

val validate_shape :
  Ormelgen_runtime.Util.Validation.path -> shape -> Ormelgen_runtime.Util.Validation.error option

val validate_pos_list :
  Ormelgen_runtime.Util.Validation.path -> pos_list -> Ormelgen_runtime.Util.Validation.error option

val validate_guarded_list :
  Ormelgen_runtime.Util.Validation.path -> pos_list -> Ormelgen_runtime.Util.Validation.error option

val validate_pair :
  (Ormelgen_runtime.Util.Validation.path -> 'a -> Ormelgen_runtime.Util.Validation.error option) ->
  (Ormelgen_runtime.Util.Validation.path -> 'b -> Ormelgen_runtime.Util.Validation.error option) ->
  Ormelgen_runtime.Util.Validation.path -> 'a * 'b -> Ormelgen_runtime.Util.Validation.error option

val validate_bag :
  Ormelgen_runtime.Util.Validation.path -> bag -> Ormelgen_runtime.Util.Validation.error option

type ids = Sample_t.ids

val validate_ids :
  Ormelgen_runtime.Util.Validation.path -> ids -> Ormelgen_runtime.Util.Validation.error option

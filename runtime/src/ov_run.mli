(** Validation of lists, arrays and options for the validators that ormelgen
    writes: each function, given an element validator, is a validator. *)

val validate_list :
  (([> `Index of int ] as 'p) list -> 'a -> 'e option) -> 'p list -> 'a list -> 'e option
(** The first error, in element order; later elements are not visited. *)

val validate_array :
  (([> `Index of int ] as 'p) list -> 'a -> 'e option) -> 'p list -> 'a array -> 'e option

val validate_option :
  ('p list -> 'a -> 'e option) -> 'p list -> 'a option -> 'e option
(** The content is validated at the same path. *)

type t = Sample_t.t = { name : string; repr : string option; count : int }
type pair = Sample_t.pair
type bag = Sample_t.bag = { items : int list; extra : int option; big : Int64.t; small : char; ratio : float }
type color = Sample_t.color = Red | Rgb of (int * int * int)

val write_t : Buffer.t -> t -> unit
val string_of_t : ?len:int -> t -> string
val read_t : Yojson.Safe.lexer_state -> Lexing.lexbuf -> t
val t_of_string : string -> t
val write_int_option : Buffer.t -> int option -> unit
val read_int_option : Yojson.Safe.lexer_state -> Lexing.lexbuf -> int option
val read_pair : Yojson.Safe.lexer_state -> Lexing.lexbuf -> pair
val write_bag : Buffer.t -> bag -> unit
val write_color : Buffer.t -> color -> unit
val read_color : Yojson.Safe.lexer_state -> Lexing.lexbuf -> color
val read_strict : Yojson.Safe.lexer_state -> Lexing.lexbuf -> unit
type flags = Sample_t.flags
type codes = Sample_t.codes
type sizes = Sample_t.sizes
type stamps = Sample_t.stamps
type nothing = Sample_t.nothing
type any = Sample_t.any
type mean = Sample_t.mean
type std_any_option = Sample_t.std_any_option

val write_flags : Buffer.t -> flags -> unit
val read_flags : Yojson.Safe.lexer_state -> Lexing.lexbuf -> flags
val write_codes : Buffer.t -> codes -> unit
val read_codes : Yojson.Safe.lexer_state -> Lexing.lexbuf -> codes
val write_sizes : Buffer.t -> sizes -> unit
val read_sizes : Yojson.Safe.lexer_state -> Lexing.lexbuf -> sizes
val write_stamps : Buffer.t -> stamps -> unit
val read_stamps : Yojson.Safe.lexer_state -> Lexing.lexbuf -> stamps
val write_nothing : Buffer.t -> nothing -> unit
val read_nothing : Yojson.Safe.lexer_state -> Lexing.lexbuf -> nothing
val write_any : Buffer.t -> any -> unit
val read_any : Yojson.Safe.lexer_state -> Lexing.lexbuf -> any
val write_mean : Buffer.t -> mean -> unit
val read_mean : Yojson.Safe.lexer_state -> Lexing.lexbuf -> mean
val write_std_any_option : Buffer.t -> std_any_option -> unit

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

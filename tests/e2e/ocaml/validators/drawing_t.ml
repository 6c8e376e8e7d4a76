(* The type definitions of drawing.ormel, written by hand as the type module would be. *)

type 'a tree = { value : 'a; children : 'a tree list }
type 'a ext = Yojson.Safe.t
type tagged = string ext
type stamp = float
type pos = { x : int; y : int }
type shape = [ `Point of pos | `Segment of pos * pos | `Empty ]
type path = pos list
type color = Named of string | Rgb of (int * int * int)

type layer = {
  name : string;
  label : string option;
  shapes : shape list;
  layer_colors : color option list;
  opacity : float;
  stamp : stamp;
}

type ids = int Ormelgen_runtime.Util.ocaml_array
type even_tree = int tree

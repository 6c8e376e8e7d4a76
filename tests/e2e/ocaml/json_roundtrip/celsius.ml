type t = Celsius of int

let wrap i = Celsius i
let unwrap (Celsius i) = i

type 'a ocaml_array = 'a array

(* Close the channel on every path; a failure to close after a failure of
   [f] must not hide the first one. *)
let with_channel close close_noerr ch f =
  match f ch with
  | x ->
      (try close ch
       with e ->
         let bt = Printexc.get_raw_backtrace () in
         close_noerr ch;
         Printexc.raise_with_backtrace e bt);
      x
  | exception e ->
      let bt = Printexc.get_raw_backtrace () in
      close_noerr ch;
      Printexc.raise_with_backtrace e bt

let input_file path f = with_channel close_in close_in_noerr (open_in_bin path) f

let output_file path f =
  let flags = [ Open_wronly; Open_creat; Open_trunc; Open_binary ] in
  with_channel close_out close_out_noerr (open_out_gen flags 0o666 path) f

module Biniou = struct
  let from_channel ?(len = 4096) ?(shrlen = 0) read ic =
    read (Bi_inbuf.from_channel ~len ~shrlen ic)

  let from_file ?len ?shrlen read path =
    input_file path (from_channel ?len ?shrlen read)

  let to_channel ?(len = 4096) ?(shrlen = 0) write oc x =
    let ob = Bi_outbuf.create_channel_writer ~len ~shrlen oc in
    write ob x;
    Bi_outbuf.flush_channel_writer ob

  let to_file ?len ?shrlen write path x =
    output_file path (fun oc -> to_channel ?len ?shrlen write oc x)
end

module Json = struct
  let from_lexbuf ?(stream = false) read p lb =
    Yojson.Safe.read_space p lb;
    if Yojson.Safe.read_eof lb then raise Yojson.End_of_input;
    let x = read p lb in
    if not stream then Oj_run.read_end p lb;
    x

  let from_string ?buf ?fname ?lnum read s =
    let p = Yojson.Safe.init_lexer ?buf ?fname ?lnum () in
    from_lexbuf read p (Lexing.from_string s)

  let from_channel ?buf ?fname ?lnum read ic =
    let p = Yojson.Safe.init_lexer ?buf ?fname ?lnum () in
    from_lexbuf read p (Lexing.from_channel ic)

  let from_file ?buf ?fname ?lnum read path =
    let fname = Option.value fname ~default:path in
    input_file path (from_channel ?buf ~fname ?lnum read)

  (* A finaliser that does its work the first time only. *)
  let once fin =
    let pending = ref true in
    fun () ->
      if !pending then (
        pending := false;
        fin ())

  (* [reread] says whether a failed stream that is pulled again reads
     again; a stream over a file that its finaliser has closed must not, so
     it raises its failure again instead. *)
  let make_stream ~reread fin read p lb =
    let fin = once fin in
    let failure = ref None in
    let next _ =
      match !failure with
      | Some (e, bt) -> Printexc.raise_with_backtrace e bt
      | None -> (
          match from_lexbuf ~stream:true read p lb with
          | x -> Some x
          | exception Yojson.End_of_input ->
              fin ();
              None
          | exception e ->
              let bt = Printexc.get_raw_backtrace () in
              (try fin () with _ -> ());
              if not reread then failure := Some (e, bt);
              Printexc.raise_with_backtrace e bt)
    in
    Stream.from next

  let stream_from_lexbuf ?(fin = fun () -> ()) read p lb = make_stream ~reread:true fin read p lb

  let stream_from_string ?buf ?fin ?fname ?lnum read s =
    let p = Yojson.Safe.init_lexer ?buf ?fname ?lnum () in
    stream_from_lexbuf ?fin read p (Lexing.from_string s)

  let stream_from_channel ?buf ?fin ?fname ?lnum read ic =
    let p = Yojson.Safe.init_lexer ?buf ?fname ?lnum () in
    stream_from_lexbuf ?fin read p (Lexing.from_channel ic)

  let stream_from_file ?buf ?(fin = fun () -> ()) ?fname ?lnum read path =
    let fname = Option.value fname ~default:path in
    let ic = open_in_bin path in
    let p = Yojson.Safe.init_lexer ?buf ~fname ?lnum () in
    let close_then_fin () =
      close_in_noerr ic;
      fin ()
    in
    make_stream ~reread:false close_then_fin read p (Lexing.from_channel ic)

  let list_of_stream stream =
    let acc = ref [] in
    Stream.iter (fun x -> acc := x :: !acc) stream;
    List.rev !acc

  let list_from_string ?buf ?fin ?fname ?lnum read s =
    list_of_stream (stream_from_string ?buf ?fin ?fname ?lnum read s)

  let list_from_channel ?buf ?fin ?fname ?lnum read ic =
    list_of_stream (stream_from_channel ?buf ?fin ?fname ?lnum read ic)

  let list_from_file ?buf ?fname ?lnum read path =
    list_of_stream (stream_from_file ?buf ?fname ?lnum read path)

  let to_string ?(len = 1024) write x =
    let ob = Buffer.create len in
    write ob x;
    Buffer.contents ob

  let to_channel ?(len = 4096) write oc x =
    let ob = Buffer.create len in
    write ob x;
    Buffer.output_buffer oc ob

  let to_file ?len write path x = output_file path (fun oc -> to_channel ?len write oc x)

  let stream_to_string ?(len = 1024) ?(lf = "\n") write stream =
    let ob = Buffer.create len in
    Stream.iter
      (fun x ->
        write ob x;
        Buffer.add_string ob lf)
      stream;
    Buffer.contents ob

  (* The buffer goes to the channel whenever it has reached [len] bytes, so a
     long stream is never held whole. *)
  let stream_to_channel ?(len = 4096) ?(lf = "\n") write oc stream =
    let ob = Buffer.create len in
    let hand_over () =
      Buffer.output_buffer oc ob;
      Buffer.clear ob
    in
    Stream.iter
      (fun x ->
        write ob x;
        Buffer.add_string ob lf;
        if Buffer.length ob >= len then hand_over ())
      stream;
    hand_over ()

  let stream_to_file ?len ?lf write path stream =
    output_file path (fun oc -> stream_to_channel ?len ?lf write oc stream)

  let list_to_string ?len ?lf write l = stream_to_string ?len ?lf write (Stream.of_list l)

  let list_to_channel ?len ?lf write oc l =
    stream_to_channel ?len ?lf write oc (Stream.of_list l)

  let list_to_file ?len ?lf write path l =
    stream_to_file ?len ?lf write path (Stream.of_list l)

  let preset_unknown_field_handler loc name =
    failwith
      (Printf.sprintf "Found unknown JSON field %s while expecting type defined at: %s" name
         loc)

  let unknown_field_handler = ref preset_unknown_field_handler
end

module Validation = struct
  type path = [ `Field of string | `Index of int ] list
  type error = { error_path : path; error_msg : string option }

  let string_of_elem = function
    | `Field name -> "." ^ name
    | `Index i -> "[" ^ string_of_int i ^ "]"

  let string_of_path path = String.concat "" (List.rev_map string_of_elem path)
  let error ?msg path = { error_path = path; error_msg = msg }

  let string_of_error { error_path; error_msg } =
    let path = string_of_path error_path in
    match error_msg with
    | None -> "Validation error; path = <root>" ^ path
    | Some msg -> Printf.sprintf "Validation error: %s; path = <root>%s" msg path
end

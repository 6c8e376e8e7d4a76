open Ormelgen_runtime

let int = Oj_run.read_int
let eoi f () = match f () with text -> text | exception Yojson.End_of_input -> "End_of_input"

let () =
  let one ?fname ?lnum text () = string_of_int (Util.Json.from_string ?fname ?lnum int text) in
  Check.table "one JSON value"
    [
      ("value", one " 4 ", "4");
      ("empty input", eoi (one ""), "End_of_input");
      ("blank input", eoi (one " \n\t"), "End_of_input");
      ("junk after the value", one "1 2", {|exception Yojson.Json_error("Junk after end of JSON value")|});
      ("malformed value", Check.json_error (one "[1"), "Json_error");
      ( "runtime error names the file and line",
        (fun () ->
          Util.Json.from_string ~fname:"f.json" ~lnum:5 (fun p _ -> Oj_run.missing_field p "a") "\n {}"),
        {|exception Ormelgen_runtime.Oj_run.Error("File f.json, line 6:\nMissing record field a")|} );
      ( "stream mode leaves the rest",
        (fun () ->
          let p = Yojson.Safe.init_lexer () and lb = Lexing.from_string "1 2" in
          let first = Util.Json.from_lexbuf ~stream:true int p lb in
          let second = Util.Json.from_lexbuf int p lb in
          Check.ints [ first; second ]),
        "[1; 2]" );
    ]

(* Pulls a stream [pulls] times and shows each pull and the finaliser's
   number of runs. *)
let pulls show n make () =
  let runs = ref 0 in
  let stream = make (fun () -> incr runs) in
  let pull _ =
    match Stream.next stream with
    | x -> show x
    | exception Stream.Failure -> "end"
    | exception Yojson.Json_error _ -> "error"
  in
  let shown = String.concat " " (List.init n pull) in
  Printf.sprintf "%s fin=%i" shown !runs

let () =
  let from_string text fin = Util.Json.stream_from_string ~fin int text in
  Check.table "streams"
    [
      ("values on lines", pulls string_of_int 5 (from_string "1\n2\n3\n"), "1 2 3 end end fin=1");
      ( "values without separator",
        pulls Check.ints 3 (fun fin -> Util.Json.stream_from_string ~fin (Oj_run.read_list int) "[1][2]"),
        "[1] [2] end fin=1" );
      ("empty input", pulls string_of_int 2 (from_string ""), "end end fin=1");
      ("failed stream pulled again", pulls string_of_int 4 (from_string "1 x 2"), "1 error end end fin=1");
      ("nothing read before the first pull", pulls string_of_int 0 (from_string "x"), " fin=0");
    ];
  let list text () =
    let runs = ref 0 in
    let read () = Check.ints (Util.Json.list_from_string ~fin:(fun () -> incr runs) int text) in
    let got = Check.json_error read () in
    Printf.sprintf "%s fin=%i" got !runs
  in
  Check.table "lists"
    [
      ("values in order", list "1 2 3", "[1; 2; 3] fin=1");
      ("blank input", list " ", "[] fin=1");
      ("failing value", list "1 ]", "Json_error fin=1");
    ]

let open_fds () = Array.length (Sys.readdir "/proc/self/fd")

let temp_file contents =
  let path = Filename.temp_file "util_test" ".data" in
  let oc = open_out_bin path in
  output_string oc contents;
  close_out oc;
  path

let file_contents path =
  let ic = open_in_bin path in
  let s = really_input_string ic (in_channel_length ic) in
  close_in ic;
  s

let missing = Filename.concat (Filename.get_temp_dir_name ()) "util_test-no-such-dir/x"

(* Every case must leave as many descriptors open as it found. *)
let closing f () =
  let before = open_fds () in
  let got = Check.outcome f in
  if open_fds () = before then got else got ^ " (a file was left open)"

let sys_error f () = match f () with text -> text | exception Sys_error _ -> "Sys_error"
let fail_a p _ = Oj_run.missing_field p "a"

let () =
  let json_list text () = Check.ints (Util.Json.list_from_file int (temp_file text)) in
  let default_name () =
    let path = temp_file "\n\n{}" in
    match Util.Json.from_file fail_a path with
    | () -> "no error"
    | exception Oj_run.Error msg ->
        if msg = "File " ^ path ^ ", line 3:\nMissing record field a" then "the path" else msg
  in
  let stream_stays_open () =
    let before = open_fds () in
    let closed = ref false in
    let fin () = closed := open_fds () = before in
    let stream = Util.Json.stream_from_file ~fin int (temp_file "1 2") in
    let open_while_reading = open_fds () = before + 1 in
    let values = Check.ints (List.init 2 (fun _ -> Stream.next stream)) in
    Stream.empty stream;
    Printf.sprintf "%s open=%b closed before fin=%b" values open_while_reading !closed
  in
  Check.table "JSON file readers"
    [
      ("one value", closing (fun () -> string_of_int (Util.Json.from_file int (temp_file " 7\n"))), "7");
      ( "junk",
        closing (fun () -> string_of_int (Util.Json.from_file int (temp_file "7 8"))),
        {|exception Yojson.Json_error("Junk after end of JSON value")|} );
      ("file name defaults to the path", closing default_name, "the path");
      ( "given file name",
        closing (fun () -> Util.Json.from_file ~fname:"named" ~lnum:10 fail_a (temp_file "\n{}")),
        {|exception Ormelgen_runtime.Oj_run.Error("File named, line 11:\nMissing record field a")|} );
      ("list", closing (json_list "1\n2\n3"), "[1; 2; 3]");
      ("empty list file", closing (json_list ""), "[]");
      ("malformed second value", closing (Check.json_error (json_list "1 [ 3")), "Json_error");
      ("stream closes at its end", closing stream_stays_open, "[1; 2] open=true closed before fin=true");
      (* Its file is closed by then: the failure comes again, with no read. *)
      ( "failed file stream pulled again",
        closing (pulls string_of_int 3 (fun fin -> Util.Json.stream_from_file ~fin int (temp_file "1 x 2"))),
        "1 error error fin=1" );
      ("missing file", closing (sys_error (fun () -> Util.Json.from_file fail_a missing)), "Sys_error");
      ("missing list file", closing (sys_error (fun () -> Check.ints (Util.Json.list_from_file int missing))), "Sys_error");
      ( "missing stream file",
        closing (sys_error (fun () -> ignore (Util.Json.stream_from_file int missing); "opened")),
        "Sys_error" );
    ]

let write_int = Yojson.Safe.write_int

(* Writes through a channel that stays open; shows what reached the file
   before and after the caller's flush. *)
let unflushed write () =
  let path = temp_file "" in
  let oc = open_out_bin path in
  write oc;
  let before = file_contents path in
  close_out oc;
  Printf.sprintf "%S then %S" before (file_contents path)

let failing_writer _ _ = failwith "writer"

let () =
  let in_file write () =
    let path = temp_file "old contents" in
    write path;
    file_contents path
  in
  Check.table "JSON writers"
    [
      ("to_string", (fun () -> Util.Json.to_string write_int 5), "5");
      ("stream to string", (fun () -> Util.Json.stream_to_string write_int (Stream.of_list [ 1; 2 ])), "1\n2\n");
      ("empty stream", (fun () -> Util.Json.stream_to_string write_int (Stream.of_list [])), "");
      ("list without separator", (fun () -> Util.Json.list_to_string ~lf:"" write_int [ 1; 2; 3 ]), "123");
      ("list with separator", (fun () -> Util.Json.list_to_string ~lf:";" write_int [ 1; 2 ]), "1;2;");
      ("to_file replaces the file", closing (in_file (fun path -> Util.Json.to_file write_int path 42)), "42");
      ( "list to file",
        closing (in_file (fun path -> Util.Json.list_to_file ~len:1 write_int path [ 1; 2; 3 ])),
        "1\n2\n3\n" );
      ( "stream to file",
        closing (in_file (fun path -> Util.Json.stream_to_file ~lf:" " write_int path (Stream.of_list [ 4; 5 ]))),
        "4 5 " );
      ("to_channel does not flush", unflushed (fun oc -> Util.Json.to_channel write_int oc 7), {|"" then "7"|});
      ( "list to channel does not flush",
        unflushed (fun oc -> Util.Json.list_to_channel write_int oc [ 7; 8 ]),
        {|"" then "7\n8\n"|} );
      ( "failing writer",
        closing (fun () -> Util.Json.to_file failing_writer (temp_file "") (); "written"),
        {|exception Failure("writer")|} );
      ("missing directory", closing (sys_error (fun () -> Util.Json.to_file write_int missing 1; "written")), "Sys_error");
      ( "failing stream",
        closing (fun () -> Util.Json.stream_to_file write_int (temp_file "") (Stream.from (fun _ -> failwith "stream")); "written"),
        {|exception Failure("stream")|} );
      (* The text reaches the device only when the file is closed, and fails there. *)
      ("device full at closing", closing (sys_error (fun () -> Util.Json.to_file write_int "/dev/full" 1; "written")), "Sys_error");
    ];
  let path = Filename.concat (Filename.get_temp_dir_name ()) (Printf.sprintf "util_test_new_%i" (Unix.getpid ())) in
  (try Sys.remove path with Sys_error _ -> ());
  Util.Json.to_file write_int path 1;
  let umask = Unix.umask 0 in
  ignore (Unix.umask umask);
  Check.is_true "JSON writers" "new file permissions" ((Unix.stat path).st_perm = 0o666 land lnot umask);
  Sys.remove path

let () =
  let svint = Bi_io.write_svint in
  let bytes values =
    let ob = Bi_outbuf.create 8 in
    List.iter (svint ob) values;
    Bi_outbuf.contents ob
  in
  Check.table "Biniou files and channels"
    [
      ( "round trip",
        closing (fun () ->
            let path = temp_file "" in
            Util.Biniou.to_file svint path (-300);
            string_of_int (Util.Biniou.from_file Ob_run.read_int path)),
        "-300" );
      ( "long string through a small buffer",
        closing (fun () ->
            let path = temp_file "" in
            Util.Biniou.to_file ~len:16 Bi_io.write_string path (String.make 10_000 'b');
            string_of_int (String.length (Util.Biniou.from_file ~len:16 Ob_run.read_string path))),
        "10000" );
      ( "reads one value only",
        closing (fun () -> string_of_int (Util.Biniou.from_file Ob_run.read_int (temp_file (bytes [ 1; 2 ])))),
        "1" );
      ( "reader error closes the file",
        closing (fun () -> string_of_int (Util.Biniou.from_file Ob_run.read_int (temp_file "\x12\x00"))),
        {|exception Ormelgen_runtime.Ob_run.Error("Read error (1)")|} );
      ( "failing writer",
        closing (fun () -> Util.Biniou.to_file failing_writer (temp_file "") (); "written"),
        {|exception Failure("writer")|} );
      ("to_channel does not flush", unflushed (fun oc -> Util.Biniou.to_channel svint oc 1), {|"" then "\017\002"|});
      ("device full at closing", closing (sys_error (fun () -> Util.Biniou.to_file svint "/dev/full" 1; "written")), "Sys_error");
      ("missing file", closing (sys_error (fun () -> string_of_int (Util.Biniou.from_file Ob_run.read_int missing))), "Sys_error");
    ]

let () =
  Check.table "unknown fields"
    [
      ( "preset handler",
        (fun () -> Util.Json.preset_unknown_field_handler "file.ormel, line 3" "extra"; "returned"),
        {|exception Failure("Found unknown JSON field extra while expecting type defined at: file.ormel, line 3")|} );
      ( "cell starts with the preset",
        (fun () -> string_of_bool (!Util.Json.unknown_field_handler == Util.Json.preset_unknown_field_handler)),
        "true" );
    ]

let () =
  let open Util.Validation in
  Check.table "validation"
    [
      ("root", (fun () -> string_of_path []), "");
      ("field then index", (fun () -> string_of_path [ `Index 2; `Field "items" ]), ".items[2]");
      ("negative index", (fun () -> string_of_path [ `Index (-1) ]), "[-1]");
      ("error at root", (fun () -> string_of_error (error [])), "Validation error; path = <root>");
      ("error with message", (fun () -> string_of_error (error ~msg:"too big" [])), "Validation error: too big; path = <root>");
      ( "error deep down",
        (fun () -> string_of_error (error ~msg:"bad" [ `Field "x"; `Index 0; `Field "points" ])),
        "Validation error: bad; path = <root>.points[0].x" );
    ]

let () = Check.finish ()

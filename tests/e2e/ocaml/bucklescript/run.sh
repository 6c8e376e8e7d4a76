#!/bin/sh
# The codecs that ormelgen -bs writes, built with the codec stand-in under dune's default
# development flags: every golden schema of the -bs group must compile, and the round-trip
# program, which also crosses values over with the -j -j-std code of its schema, must print its
# expected text.
# Usage: run.sh ORMELGEN OCAMLPATH CODEC_SOURCE_DIR DEV_FLAGS_FILE WORK_DIR GOLDEN_DIR
set -eu
ormelgen=$1
export OCAMLPATH=$2
codec=$3
flags=$(cat "$4")
work=$5
golden=$6
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cd "$work"
compile() {
  # shellcheck disable=SC2086
  ocamlfind ocamlopt -package yojson,ormelgen_runtime $flags "$@"
}
# The stand-in is private to the tests, so it is compiled here from its sources, under the
# module path that generated code names.
cp "$codec"/codec_json.ml "$codec"/decode.mli "$codec"/decode.ml "$codec"/encode.mli \
  "$codec"/encode.ml .
printf 'module Decode = Decode\nmodule Encode = Encode\n' > ormelgen_codec_runtime.ml
compile -c codec_json.ml decode.mli decode.ml encode.mli encode.ml ormelgen_codec_runtime.ml
cp "$here"/stub_modules.ml "$here"/stubs.ml .
compile -c stub_modules.ml stubs.ml
for path in "$golden"/*.ormel; do
  name=${path##*/}
  name=${name%.ormel}
  case $name in fail_*) continue ;; esac
  rec=""
  if grep -q -- -rec "$golden/$name.args" 2>/dev/null; then rec=-rec; fi
  echo "== $name $rec"
  cp "$path" "$name.ormel"
  "$ormelgen" -t -open Stubs $rec "$name.ormel"
  "$ormelgen" -bs -open Stubs $rec "$name.ormel"
  compile -c "${name}_t.mli" "${name}_t.ml" "${name}_bs.mli" "${name}_bs.ml"
done
echo "== round trip"
cp "$here"/roundtrip.ormel "$here"/main.ml "$here"/expected.txt .
"$ormelgen" -t -open Stubs roundtrip.ormel
"$ormelgen" -bs -open Stubs roundtrip.ormel
"$ormelgen" -j -j-std -open Stubs roundtrip.ormel
compile -linkpkg codec_json.cmx decode.cmx encode.cmx ormelgen_codec_runtime.cmx stub_modules.cmx stubs.cmx \
  roundtrip_t.mli roundtrip_t.ml roundtrip_bs.mli roundtrip_bs.ml roundtrip_j.mli roundtrip_j.ml \
  main.ml -o main
./main > actual.txt
diff -u expected.txt actual.txt

#!/bin/sh
# The code that ormelgen -bs writes, on its real target: the BuckleScript compiler bsc (npm's
# bs-platform) and node. With the codec library over Js.Json of runtime/codec/bs, bsc compiles
# the -t and -bs modules of every -bs golden schema, of the end-to-end schemas and of random
# schemas, each .ml that has an .mli with -bs-read-cmi, as bsb does. Then the -bs codecs under
# node and the -j -j-std code read the JSON texts of texts.txt: both must accept or refuse each,
# and each must read what the other writes to the value it read itself (compared through its own
# writer). The texts keep to what both read alike, leaving out known differences: integers that
# a JavaScript number does not hold exactly, what the -j readers also accept (quoted numbers and
# booleans, extra tuple cells), repeated member names and integer-like member names of an object
# list (JavaScript orders them first).
# Usage: run.sh ORMELGEN OCAMLPATH NODE_MODULES WORK_DIR GOLDEN_DIR RANDOM_COUNT
set -eu
ormelgen=$1
export OCAMLPATH="$2"
export NODE_PATH="$3"
bsc=$3/bs-platform/linux/bsc.exe
work=$4
golden=$5
random_count=$6
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../../..
rm -rf "$work"
mkdir -p "$work/codec"

# Compiles the files in order in the current folder, each .ml to the .js beside it.
bsc_compile() {
  for f in "$@"; do
    case $f in
      *.mli) "$bsc" -I . -c "$f" ;;
      *.ml)
        if [ -e "${f}i" ]; then read_cmi=-bs-read-cmi; else read_cmi=; fi
        "$bsc" -I . $read_cmi -c "$f" > "${f%.ml}.js"
        ;;
    esac
  done
}

# A folder with the codec library compiled in it (the code bsc writes requires modules beside
# it), the README's Ormelgen_runtime and Yojson for -t modules, and the given modules.
new_dir() {
  mkdir -p "$work/$1"
  cp "$work"/codec/*.cm* "$work"/codec/*.js "$work/$1"
  cd "$work/$1"
  shift
  cp "$here/ormelgen_runtime.ml" "$here/yojson.ml" "$@" .
  # The copies, by their names alone.
  for f in "$@"; do set -- "$@" "${f##*/}"; shift; done
  bsc_compile ormelgen_runtime.ml yojson.ml "$@"
}

cd "$work/codec"
cp "$root"/runtime/codec/decode.mli "$root"/runtime/codec/encode.mli "$root"/runtime/codec/bs/*.ml .
printf 'module Decode = Decode\nmodule Encode = Encode\n' > ormelgen_codec_runtime.ml
bsc_compile codec_json.ml decode.mli decode.ml encode.mli encode.ml ormelgen_codec_runtime.ml

compiled=0
refused=0
# Compiles the -t and -bs modules of a schema (with -rec when given); a schema that -bs refuses
# must be refused with one of its known limitations.
compile_schema() {
  base=$(basename "$1" .ormel)${2:+_rec}
  [ "$1" = "$base.ormel" ] || cp "$1" "$base.ormel"
  # $2 is -rec or nothing.
  # shellcheck disable=SC2086
  "$ormelgen" -t -open Stubs $2 "$base.ormel"
  # shellcheck disable=SC2086
  if ! "$ormelgen" -bs -open "$bs_opens" $2 "$base.ormel" 2> refusal.txt; then
    grep -q "^TODO: make reader\|^open_enum is not supported\|in -bs mode\|can be null in JSON" refusal.txt || { cat refusal.txt; exit 1; }
    refused=$((refused + 1))
    return
  fi
  bsc_compile "${base}_t.mli" "${base}_t.ml" "${base}_bs.mli" "${base}_bs.ml" || {
    echo "== bsc failed on $1 $2"
    exit 1
  }
  compiled=$((compiled + 1))
}

stub_modules=$root/tests/e2e/ocaml/bucklescript/stub_modules.ml
new_dir golden "$stub_modules" "$here/stubs.ml"
bs_opens=Stubs
# Of the end-to-end schemas, all but rt.ormel, which names an adapter of the native runtime.
for path in "$golden"/*.ormel "$root"/tests/e2e/ocaml/*/*.ormel \
  "$root"/tests/e2e/json_contract/contract.ormel "$here"/shared.ormel; do
  case ${path##*/} in fail_* | rt.ormel) continue ;; esac
  rec=""
  if grep -q -- -rec "${path%.ormel}.args" 2>/dev/null; then rec=-rec; fi
  compile_schema "$path" "$rec"
done

new_dir random "$here/random/stubs.ml" "$root/tests/e2e/ocaml/random_schemas/stubs_bs.ml"
bs_opens=Stubs,Stubs_bs
python3 "$root/tests/e2e/ocaml/random_schemas/random_schemas.py" 1 "$random_count" .
for schema in s*.ormel; do
  compile_schema "$schema" ""
  compile_schema "$schema" -rec
done

echo "== JSON texts"
new_dir shared "$stub_modules" "$here/stubs.ml"
cp "$here/shared.ormel" "$here/texts.txt" "$here/native_main.ml" "$here/bs_main.ml" .
"$ormelgen" -t shared.ormel
"$ormelgen" -bs shared.ormel
"$ormelgen" -j -j-std shared.ormel
# One codec per type without parameters, a function from JSON text to JSON text, its type
# name filling each %s of the template.
types=$(sed -n 's/^type \([a-z_0-9]*\) .*/\1/p' shared.ormel)
table() {
  echo "let cases = ["
  # shellcheck disable=SC2059
  for t in $types; do printf "$1\n" "$t" "$t" "$t"; done
  echo "]"
}
table '("%s", fun s -> Shared_j.string_of_%s (Shared_j.%s_of_string s));' > table_native.ml
table '("%s", fun s -> Js.Json.stringify (Shared_bs.write_%s (Shared_bs.read_%s (Js.Json.parseExn s))));' \
  > table.ml
bsc_compile shared_t.mli shared_t.ml shared_bs.mli shared_bs.ml table.ml bs_main.ml
mkdir native
cp shared_t.mli shared_t.ml shared_j.mli shared_j.ml native_main.ml native
cp table_native.ml native/table.ml
(cd native && ocamlfind ocamlopt -package ormelgen_runtime -linkpkg shared_t.mli shared_t.ml \
  shared_j.mli shared_j.ml table.ml native_main.ml -o main)
native/main texts.txt > native.txt
node bs_main.js texts.txt > bs.txt
# Each side's output, as texts of the same types, read by the other side.
cut -f 1 texts.txt > types.txt
paste types.txt bs.txt > from_bs.txt
paste types.txt native.txt > from_native.txt
native/main from_bs.txt > native_of_bs.txt
node bs_main.js from_native.txt > bs_of_native.txt
paste texts.txt native.txt bs.txt native_of_bs.txt bs_of_native.txt | awk -F '\t' '
  ($3 == "refused") != ($4 == "refused") { print "accepted by one side only: " $1 " " $2; bad = 1 }
  $3 == "refused" || $4 == "refused" { next }
  $5 != $3 { print "-j reads the -bs text " $4 " differently: " $5 " for " $3; bad = 1 }
  $6 != $4 { print "-bs reads the -j text " $3 " differently: " $6 " for " $4; bad = 1 }
  END { exit bad }'
texts=$(wc -l < texts.txt)
echo "bsc: $compiled schemas compiled ($refused refused by ormelgen -bs with a known limitation); node and -j -j-std: $texts texts compared"

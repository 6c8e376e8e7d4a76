#!/bin/sh
# Compiles what ormelgen writes for random valid schemas (random_schemas.py) against the
# runtime library, under dune's development warnings: for each schema, with and without -rec,
# the type module of -t and beside it the module of each given mode (-v by default). Every one
# must compile; a failure shows the schema's modules and the compiler's message. Modes -v, -j,
# -b and -bs: the -b and -bs modules also open Stubs_b or Stubs_bs, the functions of the
# abstract types for their format, and -bs code is built with the codec stand-in of runtime/codec.
# Usage: run.sh ORMELGEN OCAMLPATH WORK_DIR SEED COUNT [MODE...]
set -eu
ormelgen=$1
export OCAMLPATH=$2
work=$3
seed=$4
count=$5
shift 5
[ $# -gt 0 ] || set -- -v
here=$(cd "$(dirname "$0")" && pwd)
codec=$here/../../../../runtime/codec
rm -rf "$work"
mkdir -p "$work"
cd "$work"
python3 "$here/random_schemas.py" "$seed" "$count" .
: > modules
: > refused
cp "$here/stubs.ml" "$here/stubs_b.ml" "$here/stubs_bs.ml" .
flags="-package ormelgen_runtime $(cat "$here/../dev-flags")"
# shellcheck disable=SC2086
ocamlfind ocamlopt $flags -c stubs.ml stubs_b.ml
case " $* " in
  *" -bs "*)
    # The stand-in is private to the tests: compiled here, under the module path that -bs
    # code names.
    cp "$codec"/codec_json.ml "$codec"/decode.mli "$codec"/decode.ml "$codec"/encode.mli \
      "$codec"/encode.ml .
    printf 'module Decode = Decode\nmodule Encode = Encode\n' > ormelgen_codec_runtime.ml
    # shellcheck disable=SC2086
    ocamlfind ocamlopt $flags -c codec_json.ml decode.mli decode.ml encode.mli encode.ml \
      ormelgen_codec_runtime.ml stubs_bs.ml
    ;;
esac
for schema in s*.ormel; do
  name=${schema%.ormel}
  cp "$schema" "${name}_rec.ormel"
  for base in "$name" "${name}_rec"; do
    rec=""
    [ "$base" = "$name" ] || rec=-rec
    "$ormelgen" -t -open Stubs $rec "$base.ormel"
    for mode in "$@"; do
      case $mode in
        -b | -bs) opens=Stubs,Stubs_${mode#-} ;;
        *) opens=Stubs ;;
      esac
      if ! "$ormelgen" "$mode" -open "$opens" $rec "$base.ormel" 2> refusal.txt; then
        # The limitations that a valid schema may meet, each refused at its location: in
        # Biniou, composite arguments of a type of another module (Ext's here), and a
        # definition that is a bare type variable, which has no tag; in -bs, a field whose null
        # the codec runtime would read back as another value.
        grep -q "^Cannot write or read in Biniou \|^This \(optional \)\?field cannot be read or written in -bs mode" \
          refusal.txt || { cat refusal.txt; exit 1; }
        echo "$base $mode" >> refused
        continue
      fi
      # The mode's module, as in s3_v.mli: what is new beside the type module.
      for mli in "$base"_*.mli; do
        [ "$mli" = "${base}_t.mli" ] || [ -e "$mli.listed" ] || {
          echo "${base}_t.mli ${base}_t.ml $mli ${mli%.mli}.ml" >> modules
          touch "$mli.listed"
        }
      done
    done
  done
done
# One compiler run per schema, mode and -rec, four at a time: the type module, then the mode's.
# shellcheck disable=SC2086
if ! xargs -P 4 -L 1 sh -c "ocamlfind ocamlopt $flags -I . -c \"\$@\" >/dev/null 2>&1 ||
    { echo \"== failed: \$*\"; ocamlfind ocamlopt $flags -I . -c \"\$@\" 2>&1 | head -20; exit 255; }" \
    compile < modules > errors.txt; then
  cat errors.txt
  exit 1
fi
refused=$(wc -l < refused)
echo "$count schemas (seed $seed), with and without -rec, modes $*: all compile$(
  [ "$refused" -eq 0 ] || echo ", but for $refused refused with a located error (see $work/refused)")"

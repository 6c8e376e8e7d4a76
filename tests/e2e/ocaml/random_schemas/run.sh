#!/bin/sh
# Compiles what ormelgen writes for random valid schemas (random_schemas.py) against the
# runtime library, under dune's development warnings: for each schema, with and without -rec,
# the type module of -t and beside it the module of each given mode (-v by default). Every one
# must compile; a failure shows the schema's modules and the compiler's message.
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
rm -rf "$work"
mkdir -p "$work"
cd "$work"
python3 "$here/random_schemas.py" "$seed" "$count" .
: > modules
cp "$here/stubs.ml" .
flags="-package ormelgen_runtime -w @1..3@5..28@30..39@43@46..47@49..57@61..62@67@69@40-41-42-44-45-48-58-59-60-66-70 -strict-sequence -strict-formats -short-paths -keep-locs"
# shellcheck disable=SC2086
ocamlfind ocamlopt $flags -c stubs.ml
for schema in s*.ormel; do
  name=${schema%.ormel}
  cp "$schema" "${name}_rec.ormel"
  for base in "$name" "${name}_rec"; do
    rec=""
    [ "$base" = "$name" ] || rec=-rec
    "$ormelgen" -t -open Stubs $rec "$base.ormel"
    for mode in "$@"; do
      "$ormelgen" "$mode" -open Stubs $rec "$base.ormel"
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
echo "$count schemas (seed $seed), with and without -rec, modes $*: all compile"

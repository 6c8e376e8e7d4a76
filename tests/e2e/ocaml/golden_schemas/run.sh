#!/bin/sh
# Compiles the OCaml that ormelgen writes for every validator golden schema against the
# runtime library: the legacy -validate module on its own, and the -v module beside a type
# module written by -validate -nfd (as -t would write it). With the golden's -rec, if any.
# Usage: run.sh ORMELGEN OCAMLPATH GOLDEN_DIR WORK_DIR
set -eu
ormelgen=$1
export OCAMLPATH=$2
golden=$3
work=$4
here=$(dirname "$0")
rm -rf "$work"
mkdir -p "$work"
cp "$here/stubs.ml" "$golden"/*.ormel "$work"
cd "$work"
ocamlfind ocamlopt -package ormelgen_runtime -c stubs.ml
for schema in *.ormel; do
  name=${schema%.ormel}
  rec=""
  if grep -q -- -rec "$golden/$name.args" 2>/dev/null; then rec=-rec; fi
  echo "== $name $rec"
  "$ormelgen" -validate -open Stubs $rec -o "legacy_$name" "$schema"
  "$ormelgen" -validate -nfd -open Stubs $rec -o "${name}_t" "$schema"
  "$ormelgen" -v -open Stubs $rec "$schema"
  ocamlfind ocamlopt -package ormelgen_runtime -c "legacy_$name.mli" "legacy_$name.ml" \
    "${name}_t.mli" "${name}_t.ml" "${name}_v.mli" "${name}_v.ml"
done

#!/bin/sh
# Compiles the OCaml that ormelgen writes for every JSON golden schema against the runtime
# library under dune's default development flags: the -j module beside its -t type module, and
# the legacy -json module on its own, each with the golden's -j-std and -rec, if any.
# Usage: run.sh ORMELGEN OCAMLPATH GOLDEN_DIR WORK_DIR
set -eu
ormelgen=$1
export OCAMLPATH=$2
golden=$3
work=$4
here=$(dirname "$0")
flags=$(cat "$here/../dev-flags")
rm -rf "$work"
mkdir -p "$work"
cp "$here/stubs.ml" "$golden"/*.ormel "$work"
rm -f "$work"/fail_*.ormel
cd "$work"
# shellcheck disable=SC2086
ocamlfind ocamlopt $flags -package ormelgen_runtime -c stubs.ml
for schema in *.ormel; do
  name=${schema%.ormel}
  args=$(cat "$golden/$name.args" 2>/dev/null || cat "$golden/args")
  std=""
  rec=""
  case $args in *-j-std* | *-std-json*) std=-j-std ;; esac
  case $args in *-rec*) rec=-rec ;; esac
  echo "== $name $std $rec"
  "$ormelgen" -t $rec "$schema"
  "$ormelgen" -j $std $rec "$schema"
  "$ormelgen" -json $std $rec -o "legacy_$name" "$schema"
  # shellcheck disable=SC2086
  ocamlfind ocamlopt $flags -package ormelgen_runtime -c "${name}_t.mli" "${name}_t.ml" \
    "${name}_j.mli" "${name}_j.ml" "legacy_$name.mli" "legacy_$name.ml"
done

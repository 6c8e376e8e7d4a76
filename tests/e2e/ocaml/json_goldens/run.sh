#!/bin/sh
# Compiles the OCaml that ormelgen writes for every JSON golden schema against the runtime
# library under dune's default development flags: the -j module beside its -t type module, and
# the legacy -json module on its own, each with the golden's options.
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
  # The golden's options but its mode and output: -j-std, -rec, -j-pp, handlers, defaults.
  options=""
  for a in $(cat "$golden/$name.args" 2>/dev/null || cat "$golden/args"); do
    case $a in -j | -json | -o | - | "{}") ;; *) options="$options $a" ;; esac
  done
  echo "== $name$options"
  # shellcheck disable=SC2086
  "$ormelgen" -t $options "$schema"
  # shellcheck disable=SC2086
  "$ormelgen" -j $options "$schema"
  # shellcheck disable=SC2086
  "$ormelgen" -json $options -o "legacy_$name" "$schema"
  # shellcheck disable=SC2086
  ocamlfind ocamlopt $flags -package ormelgen_runtime -c "${name}_t.mli" "${name}_t.ml" \
    "${name}_j.mli" "${name}_j.ml" "legacy_$name.mli" "legacy_$name.ml"
done

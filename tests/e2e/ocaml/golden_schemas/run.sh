#!/bin/sh
# Compiles the OCaml that ormelgen writes for every golden schema of the given groups against
# the runtime library, under dune's default development warnings: the type module written by
# -t; for the validator group, the legacy -validate module on its own and the -v module beside
# the type module; for the Biniou group, the default-mode module on its own and the -b module
# beside the type module. With the golden's -rec, if any.
# Usage: run.sh ORMELGEN OCAMLPATH WORK_DIR GOLDEN_GROUP_DIR...
set -eu
ormelgen=$1
export OCAMLPATH=$2
work=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$here/stubs.ml" .
ocamlfind ocamlopt -package ormelgen_runtime -c stubs.ml
# Dune's default development flags: most warnings are errors.
compile() {
  # shellcheck disable=SC2046
  ocamlfind ocamlopt -package ormelgen_runtime $(cat "$here/../dev-flags") -c "$@"
}
for golden in "$@"; do
  group=$(basename "$golden")
  for path in "$golden"/*.ormel; do
    name=${path##*/}
    name=${name%.ormel}
    case $name in fail_*) continue ;; esac
    rec=""
    if grep -q -- -rec "$golden/$name.args" 2>/dev/null; then rec=-rec; fi
    echo "== $group/$name $rec"
    mkdir -p "$group"
    schema="$group/$name.ormel"
    cp "$path" "$schema"
    "$ormelgen" -t -open Stubs $rec -o "$group/$name" "$schema"
    compile -I "$group" "$group/${name}_t.mli" "$group/${name}_t.ml"
    case $group in
      validators) legacy=-validate mode=-v suffix=_v ;;
      biniou) legacy=-biniou mode=-b suffix=_b ;;
      *) continue ;;
    esac
    "$ormelgen" $legacy -open Stubs $rec -o "$group/legacy_$name" "$schema"
    "$ormelgen" $mode -open Stubs $rec -o "$group/$name" "$schema"
    compile -I "$group" "$group/legacy_$name.mli" "$group/legacy_$name.ml" \
      "$group/${name}$suffix.mli" "$group/${name}$suffix.ml"
  done
done

#!/bin/sh
# Generates OCaml code from a case's schema, compiles it with the case's hand-written modules
# against the runtime library, runs it and compares what it prints with the expected text.
# Usage: run-case.sh ORMELGEN OCAMLPATH CASE_DIR WORK_DIR
# The case's `build` file holds one line of ormelgen arguments per run, and last the line of
# sources to compile in order; `expected.txt` holds the program's expected output.
set -eu
ormelgen=$1
export OCAMLPATH=$2
case_dir=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
cp "$case_dir"/* "$work"
cd "$work"
sources=$(tail -n 1 build)
sed '$d' build | while read -r gen_args; do
  # shellcheck disable=SC2086
  "$ormelgen" $gen_args
done
# shellcheck disable=SC2086
ocamlfind ocamlopt -package ormelgen_runtime -linkpkg $sources -o main
./main > actual.txt
diff -u expected.txt actual.txt

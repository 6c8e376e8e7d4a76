#!/bin/sh
# Builds the modules that every code-writing mode of ormelgen writes for one schema with dune
# under its default (development) profile, where most warnings are errors: one library per
# mode, the -t module beside the -j, -b and -v modules that use it.
# Usage: run.sh ORMELGEN OCAMLPATH SCHEMA WORK_DIR
set -eu
ormelgen=$1
export OCAMLPATH=$2
schema=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
cd "$work"
echo "(lang dune 2.0)" >dune-project
# library NAME ARGS...: the library NAME of the modules that ormelgen writes with each ARGS, a
# list of options split at blanks (empty for the default mode).
library() {
  name=$1
  shift
  mkdir "$name"
  cp "$schema" "$name/s.ormel"
  for args in "$@"; do
    # shellcheck disable=SC2086
    (cd "$name" && "$ormelgen" $args s.ormel)
  done
  rm "$name/s.ormel"
  printf '(library (name %s) (libraries ormelgen_runtime))\n' "$name" >"$name/dune"
}
library separate -t -j -b -v
library std_json -t "-j -j-std"
library legacy_default ""
library legacy_biniou -biniou
library legacy_json -json
library legacy_validate -validate
dune build --root . 2>&1
echo "every mode built"

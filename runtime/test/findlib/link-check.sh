#!/bin/sh
# Usage: link-check.sh RUNTIME_ROOT DUNE_BUILD_DIR WORKDIR
# Installs the two runtime packages into a fresh prefix under WORKDIR, as a
# user would, then builds link_check.ml against them twice, through
# ocamlfind and through a dune project of its own, and runs both programs.
set -eu
root=$1
build=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/ocamlfind" "$work/dune"
dune install --root "$root" --build-dir "$build" --prefix "$work/prefix" ormelgen_runtime ormelgen
OCAMLPATH="$work/prefix/lib${OCAMLPATH:+:$OCAMLPATH}"
export OCAMLPATH

cp "$here/link_check.ml" "$work/ocamlfind/"
(cd "$work/ocamlfind" &&
  ocamlfind ocamlopt -package ormelgen_runtime,ormelgen -linkpkg link_check.ml -o link_check &&
  ./link_check)

cp "$here/link_check.ml" "$work/dune/"
cp "$here/user.dune" "$work/dune/dune"
echo '(lang dune 2.9)' >"$work/dune/dune-project"
dune build --root "$work/dune" ./link_check.exe
"$work/dune/_build/default/link_check.exe"

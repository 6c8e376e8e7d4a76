#!/bin/sh
# Usage: link-check.sh LIBDIR WORKDIR
# Builds link_check.ml with ocamlfind against the packages installed under
# LIBDIR (dune's install layout) and runs it.
set -eu
libdir=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
cp "$here/link_check.ml" "$work/"
cd "$work"
OCAMLPATH="$libdir${OCAMLPATH:+:$OCAMLPATH}" \
  ocamlfind ocamlopt -package ormelgen_runtime,ormelgen -linkpkg link_check.ml -o link_check
./link_check

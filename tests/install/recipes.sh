#!/bin/sh
# Usage: recipes.sh BUILD_DIR SOURCE_DIR RUNTIME_DUNE_BUILD_DIR WORK_DIR
# Installs the programs with `cmake --install` and the runtime with `dune install` into one
# fresh prefix, checks that each runtime package brought the licence, then follows the
# README's recipes with what landed there only: the dune rules (their modules built under
# dune's development warnings and run), the Makefile and the npm script. The recipes are
# read from the README itself, so that what it shows is what runs.
set -eu
build=$1
source=$2
runtime_build=$3
work=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/dune" "$work/make" "$work/npm/src" "$work/npm/schemas"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
dune install --root "$source/runtime" --build-dir "$runtime_build" --prefix "$prefix" 2>/dev/null
PATH=$prefix/bin:$PATH
OCAMLPATH=$prefix/lib
export PATH OCAMLPATH

fail() {
  echo "$*" >&2
  exit 1
}
for package in ormelgen_runtime ormelgen; do
  cmp -s "$source/LICENSE" "$prefix/doc/$package/LICENSE" ||
    fail "dune install: no licence for $package"
done
# The README's code block of the given language.
recipe() {
  awk -v fence="\`\`\`$1" '$0 == fence { on = 1; next } on && $0 == "```" { exit } on' \
    "$source/README.md"
}

cp "$source/examples/example.ormel" "$here/recipes/"* "$work/dune/"
recipe dune >"$work/dune/dune"
dune build --root "$work/dune" ./main.exe 2>&1
printed=$("$work/dune/_build/default/main.exe")
[ "$printed" = valid ] || fail "dune recipe: main printed '$printed'"

cp "$source/examples/example.ormel" "$work/make/"
recipe make >"$work/make/Makefile"
make -s -C "$work/make" example_t.mli example_t.ml example_v.mli example_v.ml
grep -qx 'example_v.ml: example.ormel' "$work/make/ormel.mk" || fail "make recipe: no -dep lines"
for file in example_t.mli example_t.ml example_v.mli example_v.ml; do
  [ -s "$work/make/$file" ] || fail "make recipe: $file not written"
done

cp "$source/examples/example.ormel" "$work/npm/schemas/"
{
  echo '{'
  recipe json
  echo '}'
} >"$work/npm/package.json"
(cd "$work/npm" && npm run --silent ormel)
grep -q 'export function readCanvas' "$work/npm/src/example.ts" ||
  fail "npm recipe: src/example.ts not written"

#!/bin/sh
# Usage: link-check.sh RUNTIME_ROOT DUNE_BUILD_DIR WORKDIR VERSION
# Installs the runtime with `dune install` into a fresh prefix under WORKDIR,
# as a user would: exactly the two packages must land there, both at VERSION.
# Then builds one program per package against the installed files alone,
# through ocamlfind and through a dune project of its own, and runs them:
# each prints the version that its library reports, which must be VERSION.
set -eu
root=$1
build=$2
work=$3
version=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/ocamlfind" "$work/dune"
dune install --root "$root" --build-dir "$build" --prefix "$work/prefix"
OCAMLPATH="$work/prefix/lib"
export OCAMLPATH

fail() {
  echo "$*" >&2
  exit 1
}
packages=$(ls "$work/prefix/lib" | tr '\n' ' ')
[ "$packages" = "ormelgen ormelgen_runtime " ] || fail "installed packages: $packages"

for program in runtime_user:ormelgen_runtime compat_user:ormelgen; do
  name=${program%%:*}
  package=${program#*:}
  installed=$(ocamlfind query -format %v "$package")
  [ "$installed" = "$version" ] || fail "$package: installed version $installed, not $version"
  cp "$here/$name.ml" "$work/ocamlfind/"
  (cd "$work/ocamlfind" && ocamlfind ocamlopt -package "$package" -linkpkg "$name.ml" -o "$name")
  reported=$("$work/ocamlfind/$name")
  [ "$reported" = "$version" ] || fail "$name (ocamlfind): reports $reported, not $version"
  cp "$here/$name.ml" "$work/dune/"
done

cp "$here/user.dune" "$work/dune/dune"
echo '(lang dune 2.9)' >"$work/dune/dune-project"
dune build --root "$work/dune" ./runtime_user.exe ./compat_user.exe
for name in runtime_user compat_user; do
  reported=$("$work/dune/_build/default/$name.exe")
  [ "$reported" = "$version" ] || fail "$name (dune): reports $reported, not $version"
done

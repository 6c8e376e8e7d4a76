#!/bin/sh
# Usage: run.sh ORMELTS TSC SOURCE_DIR WORK_DIR
# Follows tsgen/README.md on keeping generated modules out of a project's stricter checks: the
# project here compiles its own code with noUnusedLocals, which the generated module fails, and
# builds the module as a project of its own that it references; `tsc -b` must pass and the
# program must run.
set -eu
ormelts=$1
tsc=$2
source=$3
work=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cp -R "$here/tsconfig.json" "$here/src" "$work/"
(cd "$work/src/generated" && "$ormelts" "$source/examples/example.ormel")
"$tsc" -b "$work"
printed=$(node "$work/out/main.js")
expected='{"name":"c","shapes":[["Circle",[{"x":1,"y":2},3]],"Empty"]}'
[ "$printed" = "$expected" ] || {
  echo "expected $expected, got $printed" >&2
  exit 1
}
# The reason for the project apart: the generated module fails noUnusedLocals. When it no longer
# does, tsgen/README.md's advice is out of date.
if "$tsc" --noEmit --strict --noUnusedLocals --target ES2017 "$work/src/generated/example.ts" \
  >/dev/null; then
  echo "the generated module passes noUnusedLocals: update tsgen/README.md" >&2
  exit 1
fi

#!/bin/sh
# Usage: run.sh ORMELTS ESBUILD TSC WORK_DIR
# A program that reads one record of a generated module with three is bundled with esbuild,
# from the TypeScript itself and from what tsc makes of it (ES modules): the bundle must run and
# must have dropped the readers and writers of the other two, and so their constructors.
set -eu
ormelts=$1
esbuild=$2
tsc=$3
work=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cp "$here/main.ts" "$work/"
cd "$work"
"$ormelts" "$here/three.ormel"
"$tsc" --strict --target ES2017 --module es2015 --outDir tsc main.ts three.ts
status=0
for entry in main.ts tsc/main.js; do
  bundle=bundle-of-$(echo "$entry" | tr / -).mjs
  "$esbuild" "$entry" --bundle --format=esm --platform=node --log-level=warning \
    --outfile="$bundle"
  printed=$(node "$bundle")
  if [ "$printed" != '{"a":1,"b":"x"}' ]; then
    echo "$entry: the bundle printed $printed" >&2
    status=1
  fi
  if ! grep -q _ormel_record_Used "$bundle"; then
    echo "$entry: the bundle lacks the constructor that it uses" >&2
    status=1
  fi
  if grep -n Unused "$bundle" >&2; then
    echo "$entry: the bundle keeps the functions above, which nothing uses" >&2
    status=1
  fi
done
exit $status

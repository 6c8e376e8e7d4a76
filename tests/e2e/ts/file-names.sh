#!/bin/sh
# Usage: file-names.sh ORMELTS TSC WORK_DIR
# Schemas whose file names hold line terminators (LF, CR, U+2028, U+2029), control characters
# and a byte that is no UTF-8: the header names each file in its comment, and every module must
# still type-check. Should a name end the comment, the rest of it is code that tsc refuses.
set -eu
ormelts=$1
tsc=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
set -- "$(printf 'y\nexport const injected = 1;\n.ormel')" \
  "$(printf 'cr\rexport const injected = 1;.ormel')" \
  "$(printf 'ls\342\200\250export const injected = 1;.ormel')" \
  "$(printf 'ps\342\200\251export const injected = 1;.ormel')" \
  "$(printf 'ctl\001\033\177 bad\377.ormel')"
for name in "$@"; do
  printf 'type t = { a : int }\n' >"$name"
done
"$ormelts" "$@"
# Plain names for tsc, which reads its arguments as UTF-8.
i=0
for module in ./*.ts; do
  i=$((i + 1))
  mv "$module" "m$i.ts"
done
[ "$i" -eq $# ] || {
  echo "expected $# modules, found $i" >&2
  exit 1
}
"$tsc" --strict --noUncheckedIndexedAccess --exactOptionalPropertyTypes --noEmit --target ES2017 \
  m*.ts

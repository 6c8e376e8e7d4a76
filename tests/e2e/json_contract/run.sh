#!/bin/sh
# One JSON across the system: the OCaml of ormelgen -j -j-std (with -j-defaults, as ormelts
# always writes fields with defaults) and the TypeScript of ormelts
# each read every text of vectors.txt and must write it back byte for byte, so that each
# accepts what the other writes, and both must refuse the texts marked ! (not JSON). Both programs must print the same count and nothing else.
# Every vector must also validate against the JSON Schema that the core library exports.
# Usage: run.sh ORMELGEN ORMELTS PROBE TSC OCAMLPATH WORK_DIR
set -eu
ormelgen=$1
ormelts=$2
probe=$3
tsc=$4
export OCAMLPATH=$5
work=$6
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cp "$here/contract.ormel" "$here/json_value.ml" "$here/main.ml" "$here/contract_test.ts" "$work"
cd "$work"
"$ormelgen" -t contract.ormel
"$ormelgen" -j -j-std -j-defaults -open Json_value contract.ormel
ocamlfind ocamlopt -package ormelgen_runtime -linkpkg json_value.ml contract_t.mli contract_t.ml \
  contract_j.mli contract_j.ml main.ml -o main
"$ormelts" contract.ormel
"$tsc" --strict --noUncheckedIndexedAccess --exactOptionalPropertyTypes --target ES2017 \
  --module commonjs --outDir js contract.ts contract_test.ts
expected="$(grep -c '^[a-z!]' "$here/vectors.txt") vectors"
./main "$here/vectors.txt" > ocaml.txt
node js/contract_test.js "$here/vectors.txt" > ts.txt
echo "$expected" > expected.txt
diff -u expected.txt ocaml.txt
diff -u expected.txt ts.txt
python3 "$here/validate_vectors.py" "$probe" contract.ormel "$here/vectors.txt"

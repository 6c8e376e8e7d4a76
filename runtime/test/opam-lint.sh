#!/bin/sh
# Usage: opam-lint.sh OPAM_FILE...
# Every package file lints clean, warnings included, and declares the project's licence. The
# opam root named here does not exist: linting needs neither `opam init` nor the network.
set -eu
OPAMROOT=$(pwd)/no-opam-root
export OPAMROOT
for file in "$@"; do
  if [ -n "$(opam lint --short "$file" 2>/dev/null)" ]; then
    opam lint "$file" >&2
    exit 1
  fi
  grep -qx 'license: "BSD-3-Clause"' "$file" || {
    echo "$file: no license: \"BSD-3-Clause\"" >&2
    exit 1
  }
done

#!/bin/sh
# Usage: default_flags.sh SOURCE_DIR WORK_DIR
# Configures the tree as the README's install command does, with no option of the project's
# own, and reads the compile commands: a user's build must not stop on a warning (no -Werror)
# and its Release build takes the compiler's usual optimisation (-O3).
set -eu
source=$1
work=$2
rm -rf "$work"
cmake -S "$source" -B "$work" -G "${CMAKE_GENERATOR:-Ninja}" -DCMAKE_BUILD_TYPE=Release \
  -DORMEL_BUILD_TESTS=OFF >/dev/null
commands=$work/compile_commands.json
grep -q '"command"' "$commands" || { echo "no compile commands in $commands" >&2; exit 1; }
if grep -q -- '-Werror' "$commands"; then
  echo "a default build turns warnings into errors:" >&2
  grep -m1 -- '-Werror' "$commands" >&2
  exit 1
fi
if grep '"command"' "$commands" | grep -qv -- '-O3'; then
  echo "a default Release build is not optimised with -O3:" >&2
  grep '"command"' "$commands" | grep -m1 -v -- '-O3' >&2
  exit 1
fi

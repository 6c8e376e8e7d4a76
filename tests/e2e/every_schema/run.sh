#!/bin/sh
# One program, in one mode, given every schema of the source tree (goldens, end-to-end
# schemas, fuzz seeds), each in a scratch folder of its own: a schema may be written or
# refused (status 1 and a message), but a sanitizer report, a crash or a run past the time
# limit fails. The schemas are found when the test runs, so a new one is covered at once.
# Usage: run.sh SOURCE_DIR WORK_DIR PROGRAM [OPTION...]
set -eu
source_dir=$(cd "$1" && pwd)
work=$2
shift 2
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# The sanitizers exit with status 1 by default, as a refusal does: give them statuses of
# their own, and stop at the first report.
export ASAN_OPTIONS="exitcode=86:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="exitcode=87:halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# Build trees (this test's own among them), dune's and node's folders hold copies and
# outputs, not schemas of the tree.
find "$source_dir" \( -path "$source_dir/build*" -o -path "$work" -o -name _build \
  -o -name node_modules -o -name .git \) -prune -o -name '*.ormel' -print | sort >"$work/schemas"
if [ ! -s "$work/schemas" ]; then
  echo "FAIL: no schema found under $source_dir"
  exit 1
fi

# The hostile seeds are refused within a second under the sanitizers; 60 s only tells a hang
# from a slow machine, and a process stopped by the leak checker ignores SIGTERM.
failures=0
count=0
while read -r schema; do
  count=$((count + 1))
  dir="$work/$count"
  mkdir "$dir"
  status=0
  (cd "$dir" && exec timeout -k 5 60 "$@" "$schema") </dev/null >"$dir/out.txt" 2>"$dir/err.txt" ||
    status=$?
  if ! grep -q 'Sanitizer\|runtime error:' "$dir/err.txt" &&
    { [ "$status" = 0 ] || { [ "$status" = 1 ] && [ -s "$dir/err.txt" ]; }; }; then
    continue
  fi
  echo "FAIL: $* $schema: status $status"
  head -n 30 "$dir/err.txt"
  failures=$((failures + 1))
done <"$work/schemas"

if [ $failures -gt 0 ]; then
  echo "$failures of $count schemas failed"
  exit 1
fi
echo "$count schemas: none faulted"

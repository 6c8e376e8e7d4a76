#!/bin/sh
# Hostile and mistaken schemas given to both programs, each run under a memory limit: every
# one is refused with the one located message that names its cause, at once; a smaller
# neighbour within the limits is accepted.
# Usage: run.sh ORMELGEN ORMELTS WORK_DIR
set -eu
ormelgen=$1
ormelts=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
failures=0

# Runs a program under a limit of 256 MB of memory and 10 s, and requires status 1 and the
# expected message (ormelts puts "Error: " before it).
refused() {
  expected=$1
  shift
  status=0
  (ulimit -v 262144; exec timeout 10 "$@") >out.txt 2>err.txt || status=$?
  if [ "$status" != 1 ] || [ "$(cat err.txt)" != "$expected" ]; then
    echo "FAIL: $*: status $status"
    echo "  expected: $expected"
    echo "  got:      $(cat err.txt)"
    failures=$((failures + 1))
  fi
}

# Runs a program under the same limits, and requires status 0.
accepted() {
  status=0
  (ulimit -v 262144; exec timeout 10 "$@") >out.txt 2>err.txt || status=$?
  if [ "$status" != 0 ]; then
    echo "FAIL: $*: status $status: $(cat err.txt)"
    failures=$((failures + 1))
  fi
}

# Every mode of ormelgen, and ormelts, on one schema with one expected message.
refused_by_all() {
  schema=$1
  message=$2
  for mode in -t -j -b -v; do refused "$message" "$ormelgen" "$mode" "$schema"; done
  refused "Error: $message" "$ormelts" "$schema"
}

cyclic='Cyclic type definition'
printf 'type a = a\n' >self.ormel
refused_by_all self.ormel "File \"self.ormel\", line 1, characters 8-10:
$cyclic"
printf 'type a = b\ntype b = a\n' >pair.ormel
refused_by_all pair.ormel "File \"pair.ormel\", line 2, characters 8-10:
$cyclic"
printf "type 'a r = { a : 'a } r\n" >growing.ormel
refused_by_all growing.ormel "File \"growing.ormel\", line 1, characters 12-24:
Cannot expand type r: this application passes one of its parameters on inside a larger \
argument, so every expansion makes a larger one and the expansion never ends"

# 40 parameterized aliases, each applying the one before to a pair of its parameter: a
# 1.3 KB schema whose expansion doubles with every link.
{
  echo "type 'a t0 = { v: 'a }"
  i=1
  while [ $i -lt 40 ]; do
    echo "type 'a t$i = ('a * 'a) t$((i - 1))"
    i=$((i + 1))
  done
} >links.ormel
{ cat links.ormel; echo 'type top = int t39'; } >chain.ormel
for mode in -t -j -b -v; do
  refused "File \"chain.ormel\", line 13, characters 14-27:
Cannot expand this application of type t0: its expansion nests more than 1500 levels deep or \
makes an application longer than 100000 bytes (a type applied to ever-growing arguments in its \
own definition has no finite expansion)" "$ormelgen" "$mode" chain.ormel
done
refused 'Error: File "chain.ormel", line 1, characters 0-22:
not implemented in ormelts: parametrized type' "$ormelts" chain.ormel
# The same chain reached by an inherit clause: the inheritance is bounded too.
{ cat links.ormel; echo 'type r = { inherit int t39 }'; } >inherit.ormel
refused_by_all inherit.ormel "File \"inherit.ormel\", line 15, characters 14-27:
Cannot expand this application of type t13: its expansion makes more than 26100 type \
expressions (100 for each type expression of the schema, and 10000 more)"

# 2,000 records, each inheriting the one before and adding a field: an 85 KB schema whose
# records would hold two million fields. A chain of 200 is accepted, under the same limits.
records() {
  awk -v n="$1" 'BEGIN {
    print "type r0 = { f0 : int }"
    for (i = 1; i < n; i++) printf "type r%d = { inherit r%d; f%d : int }\n", i, i - 1, i
  }'
}
records 2000 >records.ormel
refused_by_all records.ormel "File \"records.ormel\", line 1101, characters 22-28:
Cannot expand this application of type r1099: its expansion makes more than 609900 type \
expressions (100 for each type expression of the schema, and 10000 more)"
records 200 >short.ormel
for mode in -t -j -b -v; do accepted "$ormelgen" "$mode" short.ormel; done
accepted "$ormelts" short.ormel

if [ $failures -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "hostile schemas: all refused"

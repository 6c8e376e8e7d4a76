#!/bin/sh
# Usage: run.sh BUILD_DIR SOURCE_DIR VERSION WORK_DIR
# Installs the build into a fresh prefix under WORK_DIR with `cmake --install`, as a user
# would, and then uses what landed there only: the two programs print VERSION; the licence is
# there; a small C++ program is built against the core library through its CMake package and
# through pkg-config and run over a schema, and another exports the shipped example as JSON
# Schema; the installed headers compile on their own include path. Last, a
# parent project adds the source tree with add_subdirectory while GoogleTest and nlohmann-json
# cannot be found, and gets no tests.
set -eu
build=$1
source=$2
version=$3
work=$4
here=$(cd "$(dirname "$0")" && pwd)
cxx=${CXX:-c++}
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "$*" >&2
  exit 1
}
same() { # what, expected, actual
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

same "ormelgen -version" "$version" "$("$prefix/bin/ormelgen" -version)"
same "ormelts --version" "$version" "$("$prefix/bin/ormelts" --version)"
cmp -s "$source/LICENSE" "$prefix/share/doc/ormel/LICENSE" || fail "the licence is not installed"

pcdir=$(dirname "$(find "$prefix" -name ormel.pc)")
libdir=$(dirname "$pcdir")
soname=$(readelf -d "$libdir/libormel.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
same "SONAME" "libormel.so.${version%.*}" "$soname"
[ -f "$libdir/libormel.so.$version" ] || fail "libormel.so.$version is not installed"

# The program's output over the two schemas: the version, the schema printed back; the
# located syntax error on standard error with status 1.
expected_out="ormel $version

type point = { x: float; y: float }
type circle = { x: float; y: float; radius: float }
type shape = [ Circle of circle | Points of point list ]"
expected_err='File "fail_syntax.ormel", line 2, characters 0-0:
Expecting '\''}'\'''
check_program() { # how it was built, program
  cp "$here/shape.ormel" "$here/fail_syntax.ormel" "$work/"
  out=$(cd "$work" && "$2" shape.ormel)
  same "$1: shape.ormel" "$expected_out" "$out"
  status=0
  err=$(cd "$work" && "$2" fail_syntax.ormel 2>&1 >/dev/null) || status=$?
  same "$1: fail_syntax.ormel status" 1 "$status"
  same "$1: fail_syntax.ormel error" "$expected_err" "$err"
}

# fmt hidden: the package must not ask for what no installed header needs.
! grep -rq '#include <fmt/' "$prefix/include/ormel" ||
  fail "an installed header includes fmt, which the CMake package does not ask for"
cmake -S "$here/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DORMEL_VERSION="$version" -DCMAKE_DISABLE_FIND_PACKAGE_fmt=ON \
  >/dev/null
cmake --build "$work/cmake-build" >/dev/null
ldd "$work/cmake-build/show_schema" | grep -q "$libdir/libormel.so" ||
  fail "find_package: show_schema does not load the installed libormel.so"
check_program "find_package" "$work/cmake-build/show_schema"
# The example's annotations stand where the export's own validation allows them.
"$work/cmake-build/export_schema" "$source/examples/example.ormel" canvas >/dev/null ||
  fail "export_schema: the example does not pass the JSON Schema export"

PKG_CONFIG_PATH=$pcdir
export PKG_CONFIG_PATH
same "pkg-config --modversion ormel" "$version" "$(pkg-config --modversion ormel)"
# shellcheck disable=SC2046
"$cxx" -std=c++20 -o "$work/show_schema_pc" "$here/consumer/show_schema.cpp" \
  $(pkg-config --cflags --libs ormel)
# The README's rpath, then the loader path, for a prefix that the loader does not search.
# shellcheck disable=SC2046
"$cxx" -std=c++20 -o "$work/show_schema_rpath" "$here/consumer/show_schema.cpp" \
  $(pkg-config --cflags --libs ormel) -Wl,-rpath,"$(pkg-config --variable=libdir ormel)"
check_program "pkg-config with rpath" "$work/show_schema_rpath"
LD_LIBRARY_PATH=$libdir
export LD_LIBRARY_PATH
check_program "pkg-config" "$work/show_schema_pc"

# Every installed header in one unit: none may include one that was left out.
(cd "$prefix/include/ormel" && find . -name '*.h' | sort | sed 's|^\./\(.*\)|#include "\1"|') \
  >"$work/all_headers.cpp"
# shellcheck disable=SC2046
"$cxx" -std=c++20 -fsyntax-only $(pkg-config --cflags ormel) "$work/all_headers.cpp"

cmake -S "$here/parent" -B "$work/parent-build" -DORMEL_SOURCE_DIR="$source" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON >/dev/null
ctest --test-dir "$work/parent-build" -N | grep -q "Total Tests: 0" ||
  fail "add_subdirectory: the parent project got ormel's tests"
echo "install and use: all checks passed"

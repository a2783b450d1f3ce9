#!/usr/bin/env bash
# Builds and runs the consumer against an installed prefix, one of two ways:
# through the CMake package (find_package) or with the flags pkg-config gives
# (pkg-config). Either must find the libraries in that prefix alone; the run
# checks the known crossings and a profile's G rms.
# Usage: check.sh find_package|pkg-config PREFIX WORK_FOLDER [compiler and linker flags...]
# CXX names the compiler (c++ if unset).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
way=$1
prefix=$(cd "$2" && pwd)
work=$3
shift 3
flags=("$@")
cxx=${CXX:-c++}
rm -rf "$work"
mkdir -p "$work"

case $way in
find_package)
  echo "== find_package(tolvamere) in $prefix"
  cmake -S "$here" -B "$work" -G "${CMAKE_GENERATOR:-Ninja}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="${flags[*]}" -DCMAKE_EXE_LINKER_FLAGS="${flags[*]}" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF >"$work/configure.log" \
    || { cat "$work/configure.log"; exit 1; }
  cmake --build "$work"
  ;;
pkg-config)
  echo "== pkg-config tolvamere in $prefix"
  pc_file=$(find "$prefix" -name tolvamere.pc -print -quit)
  [ -n "$pc_file" ] || { echo "no tolvamere.pc in $prefix"; exit 1; }
  read -ra pc_flags < <(PKG_CONFIG_LIBDIR=$(dirname "$pc_file") pkg-config --cflags --libs tolvamere)
  echo "${pc_flags[*]}"
  "$cxx" -std=c++17 "${flags[@]}" "$here/consumer.cpp" "${pc_flags[@]}" -o "$work/consumer"
  ;;
*)
  echo "check.sh: the way is find_package or pkg-config, not $way"
  exit 2
  ;;
esac
"$work/consumer"

#!/usr/bin/env bash
# Compiles the record headers for a 32-bit target: the offsets and sizes that the
# platform peers fix are asserted there, including those of records that hold pointers.
set -euo pipefail
cd "$(dirname "$0")/.."
includes=(-Iloginlogic/include -Iloginlogic/src)
for d in platform/*/include; do includes+=(-I"$d"); done
jsoncpp_flags=$(pkg-config --cflags jsoncpp)
g++ -m32 -std=c++17 -fsyntax-only -Wall -Wextra $jsoncpp_flags "${includes[@]}" tests/layout/records_m32.cpp
echo "32-bit layout checks compiled"

#!/usr/bin/env bash
# Installs the built module into a fresh prefix and builds two hosts against that
# prefix alone, one through find_package and one through pkg-config; each must
# start the service and get the answer to command 1. Also checks what the
# install holds: a versioned SONAME, the exported headers, no test controls.
set -euo pipefail
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

library=$(find "$prefix" -name 'libzel_login.so.*.*' -print -quit)
[ -n "$library" ] || { echo "no versioned libzel_login.so in the install"; exit 1; }
soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[[ "$soname" =~ ^libzel_login\.so\.[0-9]+$ ]] || { echo "unexpected SONAME '$soname'"; exit 1; }
[ -f "$prefix/include/zel_login/loginlogic_service.h" ] || { echo "exported headers missing"; exit 1; }
if find "$prefix" -name testing.h | grep -q .; then echo "test controls were installed"; exit 1; fi
symbols=$(nm -D --defined-only "$library")
if grep -q ' T qor_login_init$' <<<"$symbols"; then echo "the platform layers' symbols are exported"; exit 1; fi
grep -q ' T ServiceStartup$' <<<"$symbols" || { echo "ServiceStartup is not exported"; exit 1; }

libdir=$(dirname "$library")
export LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

echo "== host through find_package"
cmake -S "$source_dir/host" -B "$work/cmake-host" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake-host" >/dev/null
mkdir -p "$work/log-cmake"
"$work/cmake-host/install_host" "$work/log-cmake"

echo "== host through pkg-config"
pc_dir=$(dirname "$(find "$prefix" -name zel_login.pc -print -quit)")
flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs zel_login)
# shellcheck disable=SC2086
cc -std=c11 -o "$work/pkg-host" "$source_dir/host/host.c" $flags -Wl,-rpath,"$libdir"
mkdir -p "$work/log-pkg"
"$work/pkg-host" "$work/log-pkg"
echo "install test passed"

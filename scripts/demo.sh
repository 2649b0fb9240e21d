#!/usr/bin/env bash
# The main job: installs what the build needs, builds the demo host in a Release
# tree and runs it. Without arguments it walks a login and logout on the
# simulated access gateway with the demo account compiled in; the arguments are
# handed on (--script FILE, or - for standard input). The exit code is the demo's.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZEL_DEMO_BUILD_DIR:-$root/build-release}"

bash "$root/scripts/deps.sh"
mkdir -p "$build"
log="$build/demo-build.log"
echo "demo: building zel_login_demo (Release) in $build"
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DZEL_BUILD_TESTS=OFF -DZEL_BUILD_BENCH=OFF -DZEL_BUILD_DEMO=ON &&
       cmake --build "$build" --target zel_login_demo; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "demo: the build failed" >&2
  exit 1
fi

exec "$build/tools/demo/zel_login_demo" "$@"

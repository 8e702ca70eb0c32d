#!/usr/bin/env bash
# Zarvo FC developer entry point.
#   ./build.sh run [game arguments]   install what is missing, build, start the game
#   ./build.sh test                   install what is missing, build, run every test
#   ./build.sh bench                  build and run the benchmarks
# ZARVO_BUILD_DIR picks the build folder (default: build), ZARVO_SANITIZE=1 builds
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

verb=${1:-}
[ $# -gt 0 ] && shift
case "$verb" in
  run|test|bench) ;;
  *) echo "usage: ./build.sh run|test|bench [arguments]" >&2; exit 2 ;;
esac

scripts/install-deps.sh

build=${ZARVO_BUILD_DIR:-build}
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
[ -n "${CI:-}" ] && flags+=(-DZARVO_WERROR=ON)
[ -n "${ZARVO_SANITIZE:-}" ] && flags+=(-DZARVO_SANITIZE=ON)
cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build"

case "$verb" in
  run)
    exec "$build/zarvo" "$@"
    ;;
  test)
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
  bench)
    for b in "$build"/bench/bench_*; do [ -x "$b" ] && "$b" "$@"; done
    ;;
esac

#!/usr/bin/env bash
# Installs what is missing, checks that includes follow the layers, builds and runs every test.
# --sanitize: the same tests in an AddressSanitizer + UndefinedBehaviorSanitizer build. --tsan: the
# tests labelled tsan (code that runs on several threads) in a ThreadSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
# Includes point down the layers only, and Qt stays in the editor's layers.
python3 scripts/check-layering.py
scripts/build.sh "$@"

folder=build
labels=()
if [ "${1:-}" = "--tsan" ]; then
    folder=build-tsan
    labels=(-L tsan)
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
elif [ "${1:-}" = "--sanitize" ]; then
    folder=build-asan
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
fi
export QT_QPA_PLATFORM=offscreen
if [ "${1:-}" = "--tsan" ]; then
    ctest --test-dir "$folder" --output-on-failure -j "$(nproc)" "${labels[@]}"
    exit 0
fi
ctest --test-dir "$folder" --output-on-failure -j "$(nproc)" -LE gl
# The OpenGL tests on a virtual X display with Mesa's software rasteriser, as on a machine without
# a GPU; there they must find OpenGL 3.3.
xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 TARVEL_REQUIRE_OPENGL=1 \
    ctest --test-dir "$folder" --output-on-failure -L gl
# The renderers' benchmark, briefly, to show that it runs there.
if [ -x "$folder/bench/bench_hardware" ]; then
    xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 "$folder/bench/bench_hardware" --benchmark_min_time=0.01
fi

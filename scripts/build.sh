#!/usr/bin/env bash
# Configures and builds Tarvel. --sanitize builds with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ instead of build/; --tsan builds the tests labelled
# tsan with ThreadSanitizer into build-tsan/, with clang, so that CI builds the project with both
# compilers.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=build
options=()
targets=()
if [ "${1:-}" = "--sanitize" ]; then
    folder=build-asan
    options=(-DTARVEL_SANITIZE=ON -DTARVEL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
elif [ "${1:-}" = "--tsan" ]; then
    folder=build-tsan
    options=(-DTARVEL_TSAN=ON -DTARVEL_BENCH=OFF -DTARVEL_EDITOR=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
        -DCMAKE_CXX_COMPILER=clang++)
    targets=(--target tsan_tests)
fi
cmake -S . -B "$folder" -G Ninja "${options[@]}" > /dev/null
cmake --build "$folder" "${targets[@]}"

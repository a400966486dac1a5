#!/usr/bin/env bash
# Configures and builds Tarvel. --sanitize builds with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ instead of build/.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=build
options=()
if [ "${1:-}" = "--sanitize" ]; then
    folder=build-asan
    options=(-DTARVEL_SANITIZE=ON -DTARVEL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$folder" -G Ninja "${options[@]}" > /dev/null
cmake --build "$folder"

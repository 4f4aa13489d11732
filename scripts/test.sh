#!/bin/sh
# Checks the layering of src/, builds and runs every test, then runs them
# again under AddressSanitizer and UndefinedBehaviorSanitizer. Both builds
# have directories of their own: build/ stays the Release build that
# scripts/run.sh makes and `cmake --install build` installs.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
python3 scripts/check_layers.py
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-test -j "$jobs"
(cd build-test && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGOMEMLET_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs")

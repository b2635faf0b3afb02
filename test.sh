#!/usr/bin/env bash
# Builds everything and runs every test (offscreen Qt).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
export QT_QPA_PLATFORM=offscreen
# The tests' own PostgreSQL server is started and removed by ctest (tests/CMakeLists.txt); an
# interrupted run removes it here.
trap './scripts/pg-test-cluster stop build/pg-test || true' EXIT
(cd build && ctest --output-on-failure -j2)
# A few seconds of each fuzz target (scripts/fuzz.sh without --short runs the long form).
./scripts/fuzz.sh --short

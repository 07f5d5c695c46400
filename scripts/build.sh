#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks in build/ (shared by run.sh and test.sh).
# JOBS sets how many jobs build at once (one per core when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$PWD/prefix" >/dev/null
cmake --build build -j "$jobs"

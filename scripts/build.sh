#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks in build/ (shared by run.sh and test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$PWD/prefix" >/dev/null
cmake --build build -j "$jobs"

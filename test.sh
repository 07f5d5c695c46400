#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (screens offscreen, under a Chinese locale).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 QT_QPA_PLATFORM=offscreen
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
ctest --test-dir build --output-on-failure -j "$jobs"

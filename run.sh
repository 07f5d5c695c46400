#!/usr/bin/env bash
# Installs what is missing, builds, lays out the resource root in ./prefix and starts the program on
# its default book. Extra arguments go to the program (for example the path of a ".tb1" book).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh
cmake --install build >/dev/null
# The program runs under the Chinese (China) locale it is made for.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
exec ./prefix/bin/tallybook "$@"

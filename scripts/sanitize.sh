#!/usr/bin/env bash
# Builds the program and its tests under the sanitizers and runs the tests there:
#   scripts/sanitize.sh asan   AddressSanitizer with UndefinedBehaviorSanitizer, every test (build-asan/)
#   scripts/sanitize.sh tsan   ThreadSanitizer, the test programs that run threads (build-tsan/)
# Further arguments go to ctest (say -R CommandTable). JOBS sets the build's jobs and TEST_JOBS the
# tests' (4 of each when unset). Any report fails its test; scripts/sanitizer.supp holds the only
# reports let through, each inside a library the program uses, with its reason.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-}
shift || true
# Little optimisation, line tables only: the trees build in a fraction of the release build's time
# and the reports still name every line.
case "$kind" in
  asan) sanitizers=address,undefined; labels=''; flags='-O0 -g1 -DNDEBUG' ;;
  tsan) sanitizers=thread; labels='^(model|store|reports|entry|shell)$'; flags='-O1 -g1 -DNDEBUG' ;;
  *) echo "usage: scripts/sanitize.sh asan|tsan [ctest arguments]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh
dir=build-$kind
mkdir -p "$dir"
# Each sanitizer reads only the kinds of its own: the one file is parted by kind.
tsan_kinds='race|race_top|mutex|thread|signal|called_from_lib|deadlock'
asan_kinds='interceptor_name|interceptor_via_fun|interceptor_via_lib|odr_violation'
grep -E '^leak:' scripts/sanitizer.supp >"$dir/lsan.supp" || true
grep -E "^($asan_kinds):" scripts/sanitizer.supp >"$dir/asan.supp" || true
grep -E "^($tsan_kinds):" scripts/sanitizer.supp >"$dir/tsan.supp" || true
grep -vE "^(#|leak:|($tsan_kinds|$asan_kinds):)" scripts/sanitizer.supp | grep -E '^[a-z-]+:' >"$dir/ubsan.supp" || true
# The options reach the tests' discovery at build time as well as the tests themselves.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:suppressions=$PWD/$dir/asan.supp"
export LSAN_OPTIONS="suppressions=$PWD/$dir/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/$dir/ubsan.supp"
# The tests play another program in a forked child of the test program, which runs threads of its own
# there: ThreadSanitizer would stop such a child at its first thread.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$PWD/$dir/tsan.supp:print_suppressions=0"
cmake -S . -B "$dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE="$flags" \
  -DCMAKE_C_FLAGS_SANITIZE="$flags" -DTALLYBOOK_SANITIZE="$sanitizers" -DTALLYBOOK_BUILD_BENCH=OFF >/dev/null
if [ "$kind" = tsan ]; then
  targets=(--target test_model test_store test_reports test_entry test_shell tallybook-pluginhost)
else
  targets=()
fi
cmake --build "$dir" -j "${JOBS:-4}" "${targets[@]}"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure -j "${TEST_JOBS:-4}" ${labels:+-L "$labels"} "$@"

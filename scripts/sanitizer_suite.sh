#!/usr/bin/env bash
# Runs the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, with leak
# detection on, in a build folder of its own (build-asan, set up and built here when needed). A
# memory error, undefined behaviour or a leak from our own code in a test program, or in a program
# a test starts, fails the run; what the libraries beneath Qt's text keep for the process's life is
# in scripts/leak_suppressions.txt. Not run by CI: the build and the run take long.
#   bash scripts/sanitizer_suite.sh [ctest arguments, e.g. -R ShellTest]
# KESTROVA_JOBS: build jobs (default 3); KESTROVA_TEST_JOBS: tests run at once (default nproc);
# KESTROVA_SANITIZE_BUILD: the build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTROVA_SANITIZE_BUILD:-$root/build-asan}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_SANITIZE=ON \
        -DKESTROVA_DEBUG_INFO=OFF >/dev/null
fi
if ! grep -q '^KESTROVA_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt"; then
    echo "$build is not a sanitizer build (KESTROVA_SANITIZE is off there)" >&2
    exit 2
fi
cmake --build "$build" --parallel "${KESTROVA_JOBS:-3}"

# Each process that meets a fault writes its report into a file of its own there, also a program
# that a test starts and whose output nobody reads.
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Whole stacks (Qt's libraries keep no frame pointers), so that a suppression never hides our frames.
export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/report"
export LSAN_OPTIONS="suppressions=$root/scripts/leak_suppressions.txt:fast_unwind_on_malloc=0:malloc_context_size=40:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:log_path=$reports/report"
status=0
started=$SECONDS
(cd "$build" && ctest --parallel "${KESTROVA_TEST_JOBS:-$(nproc)}" --output-on-failure "$@") || status=$?
echo "sanitizer suite: $((SECONDS - started)) s"
shopt -s nullglob
found=("$reports"/report.*)
if ((${#found[@]} > 0)); then
    for report in "${found[@]}"; do
        echo "==== $report"
        cat "$report"
    done
    echo "sanitizer suite: FAILED (${#found[@]} reports above)" >&2
    exit 1
fi
if [[ $status -ne 0 ]]; then
    echo "sanitizer suite: FAILED (a test failed)" >&2
    exit 1
fi
echo "sanitizer suite: no reports"

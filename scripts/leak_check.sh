#!/usr/bin/env bash
# Runs the tests of how the program ends (closed while signed in, while a sign-out, a search, the
# first sync or the connectivity look-up is still waiting, with an update shown, on the sign-in
# page and from the start-up error screen) under LeakSanitizer, on the normal build: the leak
# detector is loaded into the test program and into each program it starts. Fails when any of
# them leaks from our code; what the libraries beneath Qt's text keep for the process's life is
# in scripts/leak_suppressions.txt. Not run by CI (it takes a few minutes).
#   bash scripts/leak_check.sh [build folder, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
lsan="$(gcc -print-file-name=liblsan.so)"
if [[ ! -e "$lsan" ]]; then
    echo "LeakSanitizer's library (liblsan.so) is not installed" >&2
    exit 2
fi
cmake --build "$build" -j"${KESTROVA_JOBS:-3}" --target test_app kestrova_exit_probe kestrova_unanswered_name_server
tests='ProgramExitTest.*:BackendStartupTest.ShutsDownInOrderWhileTheApplicationStillRuns'
tests+=':ShellTest.ASignOutStillWaitingForTheBackendEndsWhenTheProgramCloses'
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# Whole stacks (the build keeps no frame pointers), so that a suppression never hides our frames.
status=0
LSAN_OPTIONS="suppressions=$root/scripts/leak_suppressions.txt:fast_unwind_on_malloc=0:malloc_context_size=40:print_suppressions=0" \
    LD_PRELOAD="$lsan" QT_QPA_PLATFORM=offscreen \
    "$build/tests/test_app" --gtest_filter="$tests" >"$log" 2>&1 || status=$?
if grep -q "LeakSanitizer: detected memory leaks" "$log" || [[ $status -ne 0 ]]; then
    cat "$log"
    echo "leak check: FAILED (a leak, or a test failed)" >&2
    exit 1
fi
grep -E '^\[ +(OK|PASSED) +\]' "$log"
echo "leak check: no leaks"

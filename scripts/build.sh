#!/usr/bin/env bash
# Configures and builds Kestrova into build/ (extra arguments go to cmake's configure step).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
jobs="${KESTROVA_JOBS:-$(nproc)}"
# KESTROVA_DEBUG_INFO=OFF builds without debug information (CI does); unset keeps the build
# folder's own choice, so the run and test commands share one build.
args=()
if [[ -n "${KESTROVA_DEBUG_INFO:-}" ]]; then
    args+=("-DKESTROVA_DEBUG_INFO=$KESTROVA_DEBUG_INFO")
fi
# A new build folder uses Ninja: with make, adding or removing one source file rewrites the
# library's flags file, which rebuilds its precompiled header and so every file of the library.
# A folder set up before keeps its own generator.
if [[ ! -f "$root/build/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
    args+=(-G Ninja)
fi
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}" "$@" >/dev/null
cmake --build "$root/build" --parallel "$jobs"

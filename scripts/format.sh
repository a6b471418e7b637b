#!/usr/bin/env bash
# Formats every source, test and benchmark file with the checkout's .clang-format (the suite's
# "format" test fails on a file this would change).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
formatter="$(command -v clang-format-14 || command -v clang-format)"
cd "$root"
find src tests benchmarks \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 -P "$(nproc)" -n 40 "$formatter" -i

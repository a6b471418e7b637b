#!/usr/bin/env bash
# Everything a fresh Debian machine needs before the first build: packages and bundled fonts.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install_deps.sh"
bash "$here/fetch_fonts.sh"

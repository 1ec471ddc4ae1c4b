#!/usr/bin/env bash
# Builds an optimised terminal and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${QUOLBIN_RUN_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOLBIN_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)"
if [ ! -x "$build/terminal/quolbin" ]; then
  echo "The terminal's main window is not built yet: this command only builds for now."
  exit 0
fi

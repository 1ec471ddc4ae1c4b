#!/usr/bin/env bash
# Builds an optimised terminal, starts the reference broker on this machine and
# the terminal on the user's display. Closing the terminal stops the broker.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${QUOLBIN_RUN_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOLBIN_BUILD_TESTS=OFF -DQUOLBIN_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: start this from a desktop session (or under Xvfb: apt-get install xvfb; xvfb-run bash scripts/run.sh)." >&2
  exit 1
fi

broker_log=$(mktemp)
"$build/tools/refserver/quolbin-refserver" > "$broker_log" 2>&1 &
broker=$!
trap 'kill $broker 2>/dev/null || true; rm -f "$broker_log"' EXIT
for _ in $(seq 50); do
  grep -q '^demo account:' "$broker_log" && break
  kill -0 $broker 2>/dev/null || { cat "$broker_log" >&2; exit 1; }
  sleep 0.1
done
cat "$broker_log"
echo "Log in with the demo account above on the server \"Quolbin Reference\"."

"$build/terminal/quolbin"

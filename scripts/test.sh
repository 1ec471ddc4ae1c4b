#!/usr/bin/env bash
# Builds everything and runs every test twice: with AddressSanitizer and
# UndefinedBehaviorSanitizer, and optimised without them, as a user's build
# is. A race that the sanitizers' slowness hides shows in the second run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
sanitized=${QUOLBIN_TEST_BUILD:-build-tests}
optimised=${QUOLBIN_TEST_OPTIMISED_BUILD:-build-tests-optimised}

cmake -S . -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOLBIN_SANITIZE=ON \
  -DQUOLBIN_WARNINGS_AS_ERRORS=ON
cmake --build "$sanitized" --parallel "$jobs"
failed=0
ctest --test-dir "$sanitized" --parallel "$jobs" --output-on-failure || failed=1

# The benchmarks are built and checked by the first build already.
cmake -S . -B "$optimised" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOLBIN_SANITIZE=OFF \
  -DQUOLBIN_WARNINGS_AS_ERRORS=ON \
  -DQUOLBIN_BUILD_BENCH=OFF
cmake --build "$optimised" --parallel "$jobs"
ctest --test-dir "$optimised" --parallel "$jobs" --output-on-failure || failed=1
exit $failed

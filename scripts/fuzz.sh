#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz/ with clang's libFuzzer, AddressSanitizer
# and UBSan, and runs one of them on its corpus.
#
#   bash scripts/fuzz.sh                      # lists the targets
#   bash scripts/fuzz.sh tickreader           # runs until a finding or Ctrl+C
#   bash scripts/fuzz.sh tickreader -runs=10000000 -jobs=2 -workers=2
#   QUOLBIN_FUZZ_RUN=2 bash scripts/fuzz.sh window   # a second run beside the first
#
# Extra arguments go to libFuzzer. New inputs that reach new code are written
# to build-fuzz/corpus/<target>/ (the seed corpus stays untouched); a finding
# is written as crash-*/leak-* to build-fuzz/findings/<target>/: add it to
# tests/fuzz/corpus/<target>/ with its fix, so that the test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh clang-14 libclang-rt-14-dev

build=$(realpath -m "${QUOLBIN_FUZZ_BUILD:-build-fuzz}")
mkdir -p "$build"
# Runs of several targets may start together: one configures and builds at a time.
exec 9>"$build/.build-lock"
flock 9
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOLBIN_FUZZ=ON >/dev/null

if [ $# -eq 0 ]; then
  echo "targets:"; ls tests/fuzz/fuzz_*.cpp | sed 's|.*/fuzz_||; s|\.cpp$||; s|^|  |'
  exit 0
fi
target=$1
shift
cmake --build "$build" --target "fuzz_$target" --parallel 4
flock -u 9
# Runs of one target side by side share the corpus and findings but not the
# data folder: -jobs workers would save into each other's files.
run=$target${QUOLBIN_FUZZ_RUN:+-$QUOLBIN_FUZZ_RUN}
mkdir -p "$build/corpus/$target" "$build/findings/$target" "$build/run/$run"
root=$PWD
seeds=$root/tests/fuzz/corpus/$target
# The core's logger writes its day files under the current folder; targets
# that save the user's files write them into a data folder of their own, in
# memory where the system has a memory file system (a run saves thousands of
# files a second).
cd "$build/run/$run"
home=$PWD/home
[ -d /dev/shm ] && [ -w /dev/shm ] && home=/dev/shm/quolbin-fuzz-$(id -u)-$run
mkdir -p "$home/data" "$home/config" "$home/runtime"
chmod 700 "$home/runtime"
export XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
# Qt's own leaks at exit are not ours; the sanitizers' reports are.
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
exec "$build/tests/fuzz/fuzz_$target" "$build/corpus/$target" "$seeds" \
  -artifact_prefix="$build/findings/$target/" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$@"

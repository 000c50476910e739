#!/usr/bin/env bash
# Installs what is missing (scripts/setup.sh), configures the build folder
# on its first use and builds the named targets (all of them without a
# name), with all of their output in BUILD_DIR/build.log; prints one status
# line. On failure it shows the end of the log.
# Usage: bash scripts/quiet_build.sh BUILD_DIR JOBS [TARGET...]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1" jobs="$2"
shift 2
mkdir -p "$build"
log="$build/build.log"
start=$SECONDS
printf 'Setting up and building %s (log: %s) ... ' "${*:-everything}" "$log"
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
{
  bash "$root/scripts/setup.sh" &&
    { [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build"; } &&
    cmake --build "$build" -j "$jobs" "${targets[@]}"
} >"$log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  echo "failed"
  echo "---- last lines of $log ----"
  tail -n 40 "$log"
  exit $status
fi
echo "done in $((SECONDS - start)) s"

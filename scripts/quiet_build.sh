#!/usr/bin/env bash
# Installs what is missing (scripts/setup.sh), configures the build folder
# and builds the named targets, with all of their output in a log file;
# prints one status line. On failure it shows the end of the log.
# Usage: bash scripts/quiet_build.sh BUILD_DIR JOBS TARGET...
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1" jobs="$2"
shift 2
mkdir -p "$build"
log="$build/build.log"
start=$SECONDS
printf 'Setting up and building %s (log: %s) ... ' "$*" "$log"
{
  bash "$root/scripts/setup.sh" &&
    { [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G "Unix Makefiles"; } &&
    cmake --build "$build" -j "$jobs" --target "$@"
} >"$log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  echo "failed"
  echo "---- last lines of $log ----"
  tail -n 25 "$log"
  exit $status
fi
echo "done in $((SECONDS - start)) s"

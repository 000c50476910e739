#!/usr/bin/env bash
# Runs each fuzz target for a bounded time, starting from the corpus kept in
# fuzz/corpus/<target>/. New inputs go to a scratch folder, not into the
# repository; a crash, a hang or a sanitizer report fails the run and leaves
# its input in the build folder.
# Usage: bash scripts/fuzz-smoke.sh <fuzz build dir> [seconds per target]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build-fuzz}" && pwd)"
seconds="${2:-30}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

for target in herd_reader_fuzz dialogue_fuzz; do
  echo "== $target: ${seconds} s =="
  mkdir -p "$scratch/$target" "$build/fuzz/artifacts"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/$target-" \
    "$scratch/$target" "$root/fuzz/corpus/$target" 2>&1 | tail -n 12
  test "${PIPESTATUS[0]}" -eq 0
done

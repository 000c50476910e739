#!/usr/bin/env bash
# Runs the grader with its trace (-v) on a sample herd with a sample question
# script in a fresh temporary directory, and shows what it replied,
# result.txt and its exit status. Usage: bash scripts/demo.sh <build dir>
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build}" && pwd)"
herd="$root/samples/four-cows.in"
questions="$root/samples/four-cows.questions"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$herd" "$work/guess.in"

echo "== herd (samples/four-cows.in) =="
cat "$herd"
echo "== questions sent (samples/four-cows.questions) =="
cat "$questions"
echo "== herdjudge -v replied (trace and replies) =="
status=0
(cd "$work" && "$build/bin/herdjudge" -v <"$questions") || status=$?
echo "== result.txt =="
cat "$work/result.txt"
echo
echo "== exit status: $status =="

#!/usr/bin/env bash
# Judges the model contestant and one faulty contestant over the sample
# herds with judge-all, and prints both tables.
# Usage: scripts/judge_demo.sh BUILD_DIR
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build}" && pwd)" || { echo "judge_demo: no build folder ${1:-build}" >&2; exit 2; }

herds=()
for herd in "$root"/samples/*.in; do
  [ -f "$herd" ] && herds+=("$herd")
done
herds+=("$root/samples/herds")

status=0
echo "== The model contestant: best worst case on every herd =="
"$build/bin/judge-all" "$build/bin/model-contestant" "${herds[@]}" || status=1
echo
echo "== A faulty contestant: finds the cow, then claims the next one =="
"$build/bin/judge-all" "$build/helpers/claims_wrong_cow" "${herds[@]}" || status=1
exit $status

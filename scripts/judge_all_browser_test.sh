#!/usr/bin/env bash
# judge-all's HTML report in a real browser. judges a small contest (the
# model, four faulty contestants, the sample herds and a herd that cannot
# be judged) with --html and --report, first interrupted by a termination
# request and then resumed into the same folders; after each, every page is
# loaded in headless Chromium and checked (scripts/report_browser_check.py),
# the numbers shown against judge-all's own JSON report too. Skipped (exit
# 77) where Chromium or Python is missing; CI installs both.
#   scripts/judge_all_browser_test.sh BIN_DIR HELPER_DIR SOURCE_DIR [SCREENSHOT_DIR]
set -euo pipefail
bin=$1
helpers=$2
source_dir=$(cd "$3" && pwd)
screenshots=${4:-}

source "$source_dir/scripts/browser_test_lib.sh"

work=$(mktemp -d)
judging=
cleanup() {
  [ -n "$judging" ] && kill -KILL "$judging" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
mkdir herds subs
cp "$source_dir/samples/four-cows.in" "$source_dir"/samples/herds/*.in herds/
printf '4 2\nX X\nX Q\nY X\nY Y\n' >herds/zz-cannot-be-judged.in
cp "$bin/model-contestant" subs/model
for helper in asks_one_too_many claims_wrong_cow sends_malformed_line never_answers; do
  cp "$helpers/$helper" "subs/$helper"
done
# --memory-limit 0: the sanitizer build's contestants reserve terabytes.
judge=("$bin/judge-all" --jobs 4 --time-limit 2000 --memory-limit 0 --keep kept --submissions subs
       --html report --report judged.json)

check() {
  local args=(--chromium "$chromium" --report "$work/report" --judge-all-report "$work/judged.json")
  [ -n "${1:-}" ] && args+=(--screenshots "$1")
  python3 "$source_dir/scripts/report_browser_check.py" "${args[@]}" || {
    echo "Chromium's own output:"
    cat "$work/chromium.log"
    exit 1
  }
}

# Interrupted once some runs are recorded: the pages show what was judged.
"${judge[@]}" herds >interrupted.out 2>interrupted.err &
judging=$!
for _ in $(seq 600); do
  [ "$(find kept -name judged.txt 2>/dev/null | wc -l)" -ge 6 ] && break
  sleep 0.1
done
kill -TERM "$judging"
status=0
wait "$judging" || status=$?
judging=
if [ "$status" != 130 ] || ! grep -q '"interrupted": true' judged.json; then
  echo "the interrupted judge-all ended with status $status:"
  cat interrupted.out interrupted.err
  exit 1
fi
check

"${judge[@]}" --resume herds >resumed.out 2>resumed.err || status=$?
if ! grep -q '"interrupted": false' judged.json; then
  echo "the resumed judge-all did not judge the rest:"
  cat resumed.out resumed.err
  exit 1
fi
if [ -n "$screenshots" ]; then
  mkdir -p "$screenshots"
  check "$(cd "$screenshots" && pwd)"
else
  check
fi

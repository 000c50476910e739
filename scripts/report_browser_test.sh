#!/usr/bin/env bash
# The contest report in a real browser: writes the report of a made-up
# contest (sample_report) over the sample herds and a herd that cannot be
# judged, then loads every page in headless Chromium and checks it
# (scripts/report_browser_check.py). Skipped (exit 77) where Chromium or
# Python is missing; CI installs both.
#   scripts/report_browser_test.sh SAMPLE_REPORT SOURCE_DIR [SCREENSHOT_DIR]
set -euo pipefail
sample_report=$1
source_dir=$(cd "$2" && pwd)
screenshots=${3:-}

chromium=$(command -v chromium || true)
if [ -z "$chromium" ]; then
  echo "skipped: chromium is not installed (Debian package chromium; .ci/run installs it)"
  exit 77
fi
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/herds"
cp "$source_dir/samples/four-cows.in" "$source_dir"/samples/herds/*.in "$work/herds/"
printf '4 2\nX X\nX Q\nY X\nY Y\n' >"$work/herds/zz-cannot-be-judged.in"
(cd "$work" && "$sample_report" report runs 12 herds/*.in)

args=(--chromium "$chromium" --report "$work/report")
if [ -n "$screenshots" ]; then
  mkdir -p "$screenshots"
  args+=(--screenshots "$(cd "$screenshots" && pwd)")
fi
python3 "$source_dir/scripts/report_browser_check.py" "${args[@]}" || {
  echo "Chromium's own output:"
  cat "$work/chromium.log"
  exit 1
}

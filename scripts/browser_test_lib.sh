# Sourced by the browser tests: sets $chromium, or ends the test as skipped
# (exit 77) where Chromium or Python is missing; CI installs both.
chromium=$(command -v chromium || true)
if [ -z "$chromium" ]; then
  echo "skipped: chromium is not installed (Debian package chromium; .ci/run installs it)"
  exit 77
fi
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }

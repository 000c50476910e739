#!/usr/bin/env bash
# Checks the manual pages: every program in BIN_DIR has one, each renders
# without a groff warning, and each option that a program's --help lists
# has an entry of its own in its page (a line that begins with it).
# Usage: bash scripts/check_man_pages.sh MAN_DIR BIN_DIR
set -uo pipefail
man_dir="$1"
bin_dir="$(cd "$2" && pwd)"
command -v groff >/dev/null || { echo "groff is not installed (scripts/setup.sh installs groff-base)"; exit 77; }

# Programs without --help take it for a file name and may write their
# files: they run in a scratch folder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
fail() { echo "$*"; failed=1; }

for program in "$bin_dir"/*; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  # The contest systems' validators and manager (herd-*) are what herdpack
  # packs; herdpack.1 speaks of them.
  case "$name" in herd-*) continue ;; esac
  [ -f "$man_dir/$name.1" ] || fail "$name has no manual page $name.1"
done

for page in "$man_dir"/*.1; do
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  name=$(basename "$page" .1)
  if [ -x "$bin_dir/$name" ] && help=$(cd "$scratch" && "$bin_dir/$name" --help </dev/null 2>/dev/null); then
    # The page as plain text, with hyphens as hyphens.
    text=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null)
    for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
      grep -qE -- "^ *$option( |,|\$)" <<<"$text" || fail "$name.1 has no entry for $option"
    done
  fi
done
exit $failed

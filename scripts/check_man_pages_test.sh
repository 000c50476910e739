#!/usr/bin/env bash
# Shows that check_man_pages.sh finds each kind of fault: an installed tree
# with one small program and its page passes as it is, and each change in
# the table below must make the check fail with the message given.
# Usage: bash scripts/check_man_pages_test.sh
set -uo pipefail
command -v groff >/dev/null || { echo "groff is not installed"; exit 77; }
check="$(cd "$(dirname "$0")" && pwd)/check_man_pages.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

write_program() {
  cat >"$1" <<'EOF'
#!/usr/bin/env bash
case "${1-}" in
  --help|-h) printf 'usage: tally [--alpha N] [--beta]\nExit status: 0 when counted, 3 for a bad command line.\n' ;;
  "") ;;
  *) exit 3 ;;
esac
EOF
  chmod +x "$1"
}

write_page() {
  cat >"$1" <<'EOF'
.TH TALLY 1
.SH NAME
tally \- counts
.SH OPTIONS
.TP
.BI \-\-alpha " n"
Alpha.
.TP
.B \-\-beta
Beta.
.TP
.BR \-h ", " \-\-help
Lists the options.
.SH EXIT STATUS
.TP
.B 0
Counted.
.TP
.B 3
A bad command line.
EOF
}

# A fresh tree with the program and its page; then runs one change (shell
# code run in the tree) and the check. Prints the check's output and
# returns its status.
check_tree_after() {
  local tree
  tree=$(mktemp -d "$scratch/tree.XXXXXX")
  mkdir -p "$tree/bin" "$tree/share/man/man1"
  write_program "$tree/bin/tally"
  write_page "$tree/share/man/man1/tally.1"
  (cd "$tree" && eval "$1") || { echo "the change failed: $1"; return 99; }
  bash "$check" --prefix "$tree" 2>&1
}

failed=0
output=$(check_tree_after true)
status=$?
if [ $status -ne 0 ]; then
  printf 'FAILED: the unchanged tree does not pass (status %s):\n%s\n' "$status" "$output"
  failed=1
fi

# The changes, each run in the tree's folder.
page=share/man/man1/tally.1
drop_beta() { sed -i '/^\.B \\-\\-beta$/,+1d' $page; }
add_gamma() { sed -i 's/^\.SH EXIT STATUS$/.TP\n.B \\-\\-gamma\nGamma.\n&/' $page; }
three_as_four() { sed -i 's/^\.B 3$/.B 4/' $page; }
drop_statuses() { sed -i '/^\.SH EXIT STATUS/,$d' $page; }
add_program() { cp bin/tally bin/count; }
drop_program() { rm bin/tally; }
add_unknown_macro() { echo .XYZ >>$page; }

# change | what the check must say
cases=(
  "drop_beta | tally.1 has no entry for --beta, which its usage lists"
  "add_gamma | tally.1 has an entry for --gamma, which its usage does not list"
  "three_as_four | tally.1 does not list exit status 3, which tally --help documents"
  "three_as_four | tally.1 does not list exit status 3, which tally gives for: \"\$P\" --no-such-option"
  "three_as_four | tally.1 lists exit status 4, which tally neither documents in --help nor gave in a probe"
  "drop_statuses | tally.1 lists no exit status"
  "add_program | count is installed without a manual page count.1"
  "drop_program | tally.1 is installed for a program that is not: tally"
  "add_unknown_macro | tally.1: "
)
for entry in "${cases[@]}"; do
  change="${entry%% | *}" message="${entry#* | }"
  output=$(check_tree_after "$change")
  status=$?
  if [ $status -ne 1 ] || ! grep -qF -- "$message" <<<"$output"; then
    printf 'FAILED: after %s\nwanted status 1 and: %s\ngot status %s and:\n%s\n' "$change" "$message" "$status" "$output"
    failed=1
  fi
done
exit $failed

#!/usr/bin/env bash
# Checks the manual pages against the programs as they are installed:
#  - every installed program has a page, and every page a program;
#  - each page renders without a groff warning;
#  - the options of a page's OPTIONS section are those that the program's
#    --help (or the usage it prints) lists, both ways;
#  - the exit statuses of a page's EXIT STATUS section are those that the
#    program documents in --help or gives when it is run: every program is
#    run with no arguments, with --help and with an unknown option, and some
#    on a few cheap cases of their own (the table of probes below).
#
# Usage: bash scripts/check_man_pages.sh --build BUILD_DIR
#          installs BUILD_DIR into a scratch prefix and checks that
#        bash scripts/check_man_pages.sh --prefix PREFIX
#          checks an installed tree (PREFIX/bin, PREFIX/share/man/man1)
set -uo pipefail
command -v groff >/dev/null || { echo "groff is not installed (scripts/setup.sh installs groff-base)"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

case "${1:-}" in
  --build)
    prefix="$scratch/prefix"
    cmake --install "$2" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
      { echo "cmake --install $2 failed:"; cat "$scratch/install.log"; exit 1; } ;;
  --prefix)
    prefix="$(cd "$2" && pwd)" ;;
  *)
    echo "usage: check_man_pages.sh --build BUILD_DIR | --prefix PREFIX" >&2
    exit 2 ;;
esac
bin_dir="$prefix/bin"
man_dir="$prefix/share/man/man1"
samples="$prefix/share/herdkit/samples"

failed=0
fail() { echo "$*"; failed=1; }

# The probes beyond the three that every program gets. Each runs in bash in
# a folder of the program's own that holds four-cows.in, with $P the
# program and $BIN its folder; only its exit status counts.
probes_of() {
  case "$1" in
    herdjudge)
      echo 'printf "C 1\n" | "$P" four-cows.in'
      echo 'printf "X 1\n" | "$P" four-cows.in' ;;
    relay)
      echo '"$P" true true'
      echo 'ulimit -n 4; "$P" true true' ;;
    runtimer)
      echo '"$P" true 1000'
      echo '"$P" true 0'
      echo 'ulimit -n 4; "$P" true 1000' ;;
    herdgen)
      echo '"$P" --cows 2 --attributes 1 --out taken.in && "$P" --cows 2 --attributes 1 --out taken.in' ;;
    herdpack)
      echo '"$P" --format cms --out four-cows.in four-cows.in' ;;
    model-contestant)
      echo 'printf "0\n0\nDONE\n" | "$P" four-cows.in' ;;
    herd-cms-manager)
      echo 'printf "C 1\n" >from-user; "$P" from-user to-user <four-cows.in' ;;
  esac
}

# Runs one probe in the program's folder; prints its exit status.
run_probe() {
  local program="$1" probe="$2"
  (cd "$scratch/$program" && P="$bin_dir/$program" BIN="$bin_dir" timeout 10 bash -c "$probe" </dev/null >/dev/null 2>&1)
  echo $?
}

# The page as plain text, with hyphens as hyphens and no word hyphenated.
rendered() { groff -man -rHY=0 -Tascii -P-cbou "$1" 2>/dev/null; }

# The lines of one section of a rendered page (headings start in column 0).
section() { awk -v name="$2" '/^[^ ]/ { inside = ($0 == name); next } inside' <<<"$1"; }

# The options that a section's entries begin with: the words starting with
# "-" before the entry's text ("-h, --help", "--cows n|a-b").
entry_options() {
  sed -nE 's/^ {7}(-[^ ].*)$/\1/p' <<<"$1" | sed -E 's/  .*//' |
    grep -oE -- '(^|[ ,])--?[a-zA-Z][a-zA-Z0-9-]*' | tr -d ' ,' | sort -u
}

# The options that a help or usage text names.
help_options() {
  { grep -oE -- '--[a-z][a-z0-9-]*' <<<"$1"
    grep -oE -- '(^|[][ (,|])-[a-zA-Z]([] ,|)]|$)' <<<"$1" | grep -oE -- '-[a-zA-Z]'
  } | sort -u
}

# The statuses of an EXIT STATUS section: entries that are a number, and
# "status N" in running text.
page_statuses() {
  { sed -nE 's/^ {7}([0-9]+)( .*)?$/\1/p' <<<"$1"
    tr '\n' ' ' <<<"$1" | grep -oE 'status +[0-9]+' | grep -oE '[0-9]+'
  } | sort -un
}

# The statuses that a help text documents after "Exit status": "0 when ...,
# 1 when ..., 2 for ...".
help_statuses() {
  sed -n '/[Ee]xit status/,$p' <<<"$1" | grep -oE '(^|[ ,:;])[0-9]{1,3} (when|for|if|on|after)' |
    grep -oE '[0-9]+' | sort -un
}

# Whether the list of lines $2 holds the line $1 (in bash itself: the check
# runs hundreds of these, and a process costs more).
in_list() { [[ $'\n'"$2"$'\n' == *$'\n'"$1"$'\n'* ]]; }

check_options() {
  local name="$1" text="$2" help="$3" has_help="$4" page_options option
  page_options=$(entry_options "$(section "$text" OPTIONS)")
  local listed
  listed=$(help_options "$help")
  for option in $listed; do
    in_list "$option" "$page_options" || fail "$name.1 has no entry for $option, which its usage lists"
  done
  for option in $page_options; do
    in_list "$option" "$listed" && continue
    case "$option" in
      --help) [ "$has_help" = yes ] && continue ;;
      -h) [ "$has_help" = yes ] && [ "$(run_h "$name")" = "$help" ] && continue ;;
    esac
    fail "$name.1 has an entry for $option, which its usage does not list"
  done
}

run_h() { (cd "$scratch" && "$bin_dir/$1" -h </dev/null 2>/dev/null); }

check_statuses() {
  local name="$1" text="$2" help="$3" listed documented given="" status probe
  listed=$(page_statuses "$(section "$text" "EXIT STATUS")")
  documented=$(help_statuses "$help")
  [ -n "$listed" ] || fail "$name.1 lists no exit status"
  mkdir "$scratch/$name"
  [ -f "$samples/four-cows.in" ] && cp "$samples/four-cows.in" "$scratch/$name/"
  while IFS= read -r probe; do
    [ -n "$probe" ] || continue
    status=$(run_probe "$name" "$probe")
    [ "$status" = 124 ] && { fail "$name did not end within 10 s: $probe"; continue; }
    given+="$status"$'\n'
    in_list "$status" "$listed" || fail "$name.1 does not list exit status $status, which $name gives for: $probe"
  done < <(printf '%s\n' '"$P"' '"$P" --help' '"$P" --no-such-option'; probes_of "$name")
  for status in $documented; do
    in_list "$status" "$listed" || fail "$name.1 does not list exit status $status, which $name --help documents"
  done
  for status in $listed; do
    in_list "$status" "$documented"$'\n'"$given" ||
      fail "$name.1 lists exit status $status, which $name neither documents in --help nor gave in a probe"
  done
}

for program in "$bin_dir"/*; do
  [ -x "$program" ] || continue
  name=${program##*/}
  [ -f "$man_dir/$name.1" ] || fail "$name is installed without a manual page $name.1"
done

for page in "$man_dir"/*.1; do
  [ -f "$page" ] || { fail "no manual pages in $man_dir"; break; }
  name=${page##*/}; name=${name%.1}
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$name.1: $warnings"
  [ -x "$bin_dir/$name" ] || { fail "$name.1 is installed for a program that is not: $name"; continue; }
  text=$(rendered "$page")
  # A program with --help, or one that prints its usage when asked for it.
  has_help=no
  if help=$(cd "$scratch" && "$bin_dir/$name" --help </dev/null 2>/dev/null); then
    has_help=yes
  else
    help=$(cd "$scratch" && "$bin_dir/$name" --help </dev/null 2>&1)
    grep -qi 'usage:' <<<"$help" || help=""
  fi
  if [ -n "$help" ]; then
    check_options "$name" "$text" "$help" "$has_help"
  else
    echo "note: $name prints no usage on --help; the options of $name.1 are not compared"
  fi
  check_statuses "$name" "$text" "$help"
done
exit $failed

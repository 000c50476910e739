#!/usr/bin/env bash
# Runs the README's examples as written, in order, in a scratch folder laid
# out like a fresh clone after the build (build/ and samples/), inside the
# build folder rather than in /tmp, as a clone would be. An example
# is a fenced block right after a marker line:
#   <!-- example: run -->            the block runs in bash and must succeed
#   <!-- example: file NAME -->      the block is written to the file NAME
#   <!-- example: session -->        "$ " lines run; the block is the exact
#                                    transcript, commands and output
# Further parts, after ";": "setup COMMANDS" runs first (in the same shell,
# unshown), "needs PROGRAM" skips the block where PROGRAM is missing, and
# "needs PACKAGE: COMMAND" where COMMAND fails, naming the package to
# install; with CI=true a block whose needs are missing fails instead, so
# that CI runs every language. "expect LINE" (of a run, any number of them)
# names a line that the block's output must hold exactly, such as a
# judging's total score: a run that succeeds with other results fails.
# Usage: bash scripts/readme_examples.sh SOURCE_DIR BUILD_DIR [MARKDOWN_FILE]
#        (the file defaults to SOURCE_DIR/README.md)
set -uo pipefail
source_dir="$(cd "$1" && pwd)"
build_dir="$(cd "$2" && pwd)"
markdown="${3:-$source_dir/README.md}"

scratch="$build_dir/readme-examples"
rm -rf "$scratch"
mkdir "$scratch"
trap 'rm -rf "$scratch"' EXIT
ln -s "$build_dir" "$scratch/build"
cp -r "$source_dir/samples" "$scratch/samples"

failed=0 ran=0 skipped=0

# A session's script: each command is echoed after "$ ", then run with its
# standard error beside its output.
session_script() {
  local line quoted
  while IFS= read -r line; do
    [[ $line == '$ '* ]] || continue
    quoted=${line//\'/\'\\\'\'}
    printf "printf '%%s\\\\n' '%s'\n%s 2>&1\n" "$quoted" "${line#\$ }"
  done <<<"$1"
}

# The expected lines (one per line of $1) that the output $2 lacks.
missing_lines() {
  local line
  while IFS= read -r line; do
    if [ -n "$line" ] && ! grep -qxF -- "$line" <<<"$2"; then
      printf '  %s\n' "$line"
    fi
  done <<<"$1"
}

# Whether the needs of a block ("PROGRAM" or "PACKAGE: COMMAND") are met.
needs_met() {
  if [[ $1 == *:* ]]; then
    (cd "$scratch" && bash -c "${1#*:}") >/dev/null 2>&1
  else
    command -v "$1" >/dev/null
  fi
}

run_example() {
  local kind="$1" argument="$2" setup="$3" needs="$4" expects="$5" body="$6" where="$7"
  if [ -n "$needs" ] && ! needs_met "$needs"; then
    if [ "${CI:-}" = true ]; then
      echo "FAILED: $where needs ${needs%%:*}, which CI must install"
      failed=1
      return
    fi
    echo "skipped (no ${needs%%:*}; install it to run this example): $where"
    skipped=$((skipped + 1))
    return
  fi
  ran=$((ran + 1))
  if [ -n "$expects" ] && [ "$kind" != run ]; then
    echo "\"expect\" is for run examples only: $where"
    failed=1
    return
  fi
  case "$kind" in
    file)
      printf '%s' "$body" >"$scratch/$argument" ;;
    run)
      local out missing
      if ! out=$(cd "$scratch" && bash -eo pipefail -c "$setup"$'\n'"$body" 2>&1); then
        printf 'FAILED: %s\n%s\n%s\n' "$where" "$body" "$out"
        failed=1
        return
      fi
      missing=$(missing_lines "$expects" "$out")
      if [ -n "$missing" ]; then
        printf 'FAILED: %s: the output lacks the line(s)\n%s\n---- output ----\n%s\n' "$where" "$missing" "$out"
        failed=1
      fi ;;
    session)
      local out
      out=$(cd "$scratch" && bash -c "$setup"$'\n'"$(session_script "$body")")
      if [ "$out"$'\n' != "$body" ]; then
        printf 'FAILED: %s\n' "$where"
        diff <(printf '%s' "$body") <(printf '%s\n' "$out")
        failed=1
      fi ;;
    *)
      echo "unknown example kind \"$kind\": $where"
      failed=1 ;;
  esac
}

marker="" in_block=0 body="" number=0 where=""
while IFS= read -r line; do
  number=$((number + 1))
  if [ $in_block -eq 1 ]; then
    if [ "$line" = '```' ]; then
      kind="" argument="" setup="" needs="" expects=""
      IFS=';' read -ra parts <<<"$marker"
      for part in "${parts[@]}"; do
        part="${part#"${part%%[! ]*}"}"
        part="${part%"${part##*[! ]}"}"
        key="${part%% *}" value=""
        [ "$key" != "$part" ] && value="${part#* }"
        case "$key" in
          setup) setup="$value" ;;
          needs) needs="$value" ;;
          expect) expects+="$value"$'\n' ;;
          *) kind="$key" argument="$value" ;;
        esac
      done
      run_example "$kind" "$argument" "$setup" "$needs" "$expects" "$body" "$where"
      in_block=0 marker=""
    else
      body+="$line"$'\n'
    fi
  elif [[ $line =~ ^'<!-- example: '(.*)' -->'$ ]]; then
    marker="${BASH_REMATCH[1]}" where="$(basename "$markdown") line $number"
  elif [ -n "$marker" ] && [[ $line == '```'* ]]; then
    in_block=1 body=""
  elif [ -n "$marker" ] && [ -n "$line" ]; then
    echo "a marker without its block: $where"
    failed=1 marker=""
  fi
done <"$markdown"

echo "README examples: $ran run, $skipped skipped"
[ $ran -gt 0 ] || { echo "no marked examples found"; exit 1; }
exit $failed

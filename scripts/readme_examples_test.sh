#!/usr/bin/env bash
# Shows that readme_examples.sh fails an example whose results are wrong,
# not only one whose commands fail: each small document of the table below
# is run by it, and its status and output must be as the table says.
# Usage: bash scripts/readme_examples_test.sh
set -uo pipefail
runner="$(cd "$(dirname "$0")" && pwd)/readme_examples.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/source" "$scratch/source/samples" "$scratch/build"

fence='```'
# A judging example whose table ends in the total given.
judged() {
  printf '<!-- example: run%s -->\n%s\nprintf "herd  verdict\\nTotal score: %s\\n"\n%s\n' "$1" "$fence" "$2" "$fence"
}

# status (and CI: run as in CI, CI=true) | a line that the output must hold | the document
cases=(
  "0 | README examples: 1 run, 0 skipped | $(judged '; expect Total score: 80 of 80' '80 of 80')"
  "1 | FAILED: doc.md line 1: the output lacks the line(s) | $(judged '; expect Total score: 80 of 80' '0 of 80')"
  "1 |   Total score: 80 of 80 | $(judged '; expect Total score: 80 of 80' '0 of 80')"
  "1 |   Total score: 80 of 8 | $(judged '; expect Total score: 80 of 8' '80 of 80')"
  "1 |   verdict | $(judged '; expect herd  verdict; expect verdict' '80 of 80')"
  "0 | README examples: 1 run, 0 skipped | $(judged '; expect herd  verdict; expect Total score: 8 of 10' '8 of 10')"
  "1 | FAILED: doc.md line 1 | <!-- example: run -->"$'\n'"$fence"$'\n'"false"$'\n'"$fence"
  "1 | FAILED: doc.md line 1 | <!-- example: session -->"$'\n'"$fence"$'\n'"\$ echo 1"$'\n'"2"$'\n'"$fence"
  "0 | README examples: 1 run, 1 skipped | $(judged '; needs no-such-program-here; expect Total score: 1 of 1' '0 of 1')"$'\n'"$(judged '' '1 of 1')"
  "0 | skipped (no some-package; install it to run this example): doc.md line 1 | $(judged '; needs some-package: false; expect Total score: 1 of 1' '0 of 1')"$'\n'"$(judged '' '1 of 1')"
  "0 | README examples: 1 run, 0 skipped | $(judged '; needs some-package: test -d .; expect Total score: 1 of 1' '1 of 1')"
  "1 CI | FAILED: doc.md line 1 needs some-package, which CI must install | $(judged '; needs some-package: false' '1 of 1')"
  "1 | \"expect\" is for run examples only: doc.md line 1 | <!-- example: file a.txt; expect x -->"$'\n'"$fence"$'\n'"x"$'\n'"$fence"
  "1 | a marker without its block: doc.md line 1 | <!-- example: run -->"$'\n'"text"
)

failed=0
for entry in "${cases[@]}"; do
  want_status="${entry%% | *}" rest="${entry#* | }"
  want_output="${rest%% | *}" document="${rest#* | }"
  ci=""
  [[ $want_status == *" CI" ]] && ci=true want_status="${want_status% CI}"
  printf '%s\n' "$document" >"$scratch/doc.md"
  output=$(CI="$ci" bash "$runner" "$scratch/source" "$scratch/build" "$scratch/doc.md" 2>&1)
  status=$?
  if [ "$status" != "$want_status" ] || ! grep -qxF -- "$want_output" <<<"$output"; then
    printf 'FAILED: the document\n%s\nwanted status %s and: %s\ngot status %s and:\n%s\n\n' \
      "$document" "$want_status" "$want_output" "$status" "$output"
    failed=1
  fi
done
exit $failed

#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only the
# ones that are missing. Packages named as arguments are added to the list.
# groff-base checks the manual pages in the tests; bubblewrap is the
# contestants' sandbox, whose system call filter libseccomp-dev makes at
# build time; python3-yaml reads the contest packages' YAML as the systems'
# loaders do. One dpkg-query answers for all of them, so that a machine that
# has everything is checked in a moment.
set -euo pipefail

packages=(cmake ninja-build make g++ libgtest-dev libgmock-dev unzip groff-base bubblewrap libseccomp-dev python3-yaml "$@")
declare -A installed=()
while read -r pkg status; do
  [ "$status" = "install ok installed" ] && installed[$pkg]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for pkg in "${packages[@]}"; do
  [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root to install ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

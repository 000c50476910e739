#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only the
# ones that are missing. Packages named as arguments are added to the list.
# groff-base checks the manual pages in the tests; libseccomp-dev makes the
# contestant's system call filter at build time.
set -euo pipefail

packages=(cmake make g++ libgtest-dev libgmock-dev unzip groff-base bubblewrap libseccomp-dev "$@")
missing=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' \
    || missing+=("$pkg")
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

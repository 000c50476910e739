#!/usr/bin/env bash
# Cross-builds the Windows programs and runs the end-to-end scenarios against
# them under wine64.
#
#   scripts/test-windows.sh [native build dir]     (default: build)
#   scripts/test-windows.sh --check                 lists missing tools, fails if any
#
# The scenarios are the native test executables of the Linux build: the
# environment variables of testsupport/e2e.h point them at the .exe files of
# build-win64/ and run those through the 64-bit wine loader. build-win32/ is
# compiled and linked only; 32-bit Windows programs cannot run here.
#
# One wine prefix (build-win64/wineprefix) serves every run; it is made on the
# first run, and one persistent wineserver is kept for the whole run and
# stopped at its end.
set -euo pipefail
cd "$(dirname "$0")/.."

WINE64=${HERDKIT_WINE64:-/usr/lib/wine/wine64}
WINESERVER=${HERDKIT_WINESERVER:-/usr/lib/wine/wineserver64}
JOBS=${JOBS:-4}
# The scenarios run are those of the executables labelled e2e (named
# *_e2e_test), less those of POSIX-only behaviour, whose names carry "Posix".
LABEL=e2e
EXCLUDE=${HERDKIT_WINDOWS_EXCLUDE:-Posix}

missing_tools() {
  local tool
  for tool in x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix; do
    command -v "$tool" >/dev/null || echo "$tool"
  done
  [ -x "$WINE64" ] || echo "$WINE64"
  [ -x "$WINESERVER" ] || echo "$WINESERVER"
}

if [ "${1:-}" = "--check" ]; then
  missing=$(missing_tools)
  [ -z "$missing" ] && exit 0
  echo $missing
  exit 1
fi

NATIVE=${1:-build}
missing=$(missing_tools)
if [ -n "$missing" ]; then
  echo "test-windows: missing $(echo $missing); scripts/setup.sh g++-mingw-w64-x86-64" \
       "g++-mingw-w64-i686 wine64 installs them" >&2
  exit 1
fi
if [ ! -d "$NATIVE/tests" ]; then
  echo "test-windows: no test executables in $NATIVE/tests; build the Linux tests first" >&2
  exit 1
fi

# Configured on every run, so that folders added since the last run are
# picked up.
cross_build() {
  local dir=$1 toolchain=$2
  cmake -S . -B "$dir" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="cmake/$toolchain" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHERDKIT_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

echo "== 32-bit Windows build (compile and link only)"
cross_build build-win32 toolchain-mingw32.cmake
echo "== 64-bit Windows build"
cross_build build-win64 toolchain-mingw64.cmake

export WINEPREFIX="$PWD/build-win64/wineprefix"
export WINELOADER="$WINE64"
export WINEARCH=win64
export WINEDEBUG=-all
# No wine-mono or wine-gecko: console programs need neither, and their
# installers would try to reach the network.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"

stop_wineserver() { "$WINESERVER" -k 2>/dev/null || true; }
trap stop_wineserver EXIT

# The persistent server comes first: every wine process of the run, the
# prefix's own set-up included, then uses it. One left by an earlier run
# that was cut short is used as it is.
"$WINESERVER" -p 2>/dev/null || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== making the wine prefix"
  "$WINE64" wineboot -i >/dev/null 2>&1 ||
    { echo "test-windows: wineboot could not make the prefix $WINEPREFIX" >&2; exit 1; }
fi
"$WINE64" cmd /c exit 0 >/dev/null 2>&1 || true  # brings up the prefix's services once

echo "== end-to-end scenarios under wine64"
export HERDKIT_TARGET_BIN_DIR="$PWD/build-win64/bin"
export HERDKIT_TARGET_HELPER_DIR="$PWD/build-win64/helpers"
export HERDKIT_EXE_SUFFIX=.exe
export HERDKIT_LAUNCHER="$WINE64"
export HERDKIT_TARGET_NEWLINE=crlf
ctest --test-dir "$NATIVE" -L "$LABEL" -E "$EXCLUDE" -j "$JOBS" \
      --no-tests=error --output-on-failure

#!/bin/sh
# jacobi --help and --version answer before the window's toolkit looks for a
# display: with the xcb platform and no display to connect to, Qt would abort
# the program (status 134). Each must print its text on standard output,
# nothing on standard error, and exit 0.
# Usage: OptionsWithoutDisplay.sh JACOBI VERSION
set -u
program=$1
version=$2
export QT_QPA_PLATFORM=xcb DISPLAY= WAYLAND_DISPLAY=
failed=0
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

check() {  # option, expected first line of standard output
  "$program" "$1" >"$work/out" 2>"$work/err"
  status=$?
  first=$(head -n 1 "$work/out")
  if [ "$status" -ne 0 ] || [ -s "$work/err" ] || [ "$first" != "$2" ]; then
    echo "jacobi $1: status $status, first line '$first' (expected '$2'), standard error:" >&2
    cat "$work/err" >&2
    failed=1
  fi
}

check --version "jacobi $version"
check --help "usage: jacobi [Qt options]"
[ "$(wc -l <"$work/out")" -gt 3 ] || { echo "jacobi --help: too short" >&2; failed=1; }

# Any other argument still goes to Qt, which cannot open the window here.
"$program" -style fusion >/dev/null 2>&1 && { echo "jacobi -style fusion opened a window without a display" >&2; failed=1; }
exit $failed

#!/usr/bin/env bash
# tools/winerun returns the program's own exit code, in a plain run and in the
# framed desktop: hostrel without a world file ends with 2, the client without
# a world address with 0.
#   winerun_test.sh SOURCE_DIR BUILD_DIR
set -u
root=$1
build=$2
user=$(mktemp -d)
trap 'rm -rf "$user"' EXIT
export MIRELITH_USER_DIR="Z:$user" ORVANE_PAGER_PORT=7
failed=0
# A framed desktop sets the screen size for every program of its prefix's
# server, so the desktop runs get a prefix of their own.
check() {
  local want=$1
  shift
  local prefix="$build/wineprefix"
  [ "$1" = --desktop ] && prefix="$build/wineprefix-desktop"
  "$root/tools/winerun" --prefix "$prefix" "$@" >/dev/null 2>&1
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAILED: winerun $* ended with $got, expected $want"
    failed=1
  else
    echo "ok: winerun $* ended with $got"
  fi
}
check 2 "$build/bin/hostrel.exe"
check 2 --desktop 320x240 "$build/bin/hostrel.exe"
check 0 --desktop 320x240 "$build/bin/corvelle.exe"
exit $failed

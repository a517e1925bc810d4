#!/usr/bin/env bash
# usage: on-small-drive.sh SIZE PROGRAM [ARGUMENTS...]
# Runs a Windows test program of the x86_64 build (through scripts/wine-run, in the test's lane) with
# drive S: a tmpfs of SIZE (e.g. 80m) of its own below build/, told to the program as
# ZORVI_SMALL_DRIVE=S:. The drive is unmounted and its letter removed on every way out. Where mount
# is not allowed (it needs root or mount rights), the test is skipped with exit code 77.
set -u
size=$1
shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/test-env"
zorvi_enter_test_env || exit 125
drive_dir="$root/build/ui-tests/small-drive-$(basename "$WINEPREFIX")"
cleanup() {
  rm -f "$WINEPREFIX/dosdevices/s:"
  if mountpoint -q "$drive_dir" 2>/dev/null; then umount "$drive_dir" 2>/dev/null || umount -l "$drive_dir"; fi
  rmdir "$drive_dir" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
cleanup  # what a run that was killed left
mkdir -p "$drive_dir"
mounted=$(mount -t tmpfs -o "size=$size" zorvi-small-drive "$drive_dir" 2>&1) || {
  echo "[  SKIPPED ] a tmpfs cannot be mounted here for the small drive (needs root and mount rights): $mounted"
  exit 77
}
ln -sfn "$drive_dir" "$WINEPREFIX/dosdevices/s:"
ZORVI_SMALL_DRIVE='S:' "$root/scripts/wine-run" "$@"

#!/usr/bin/env bash
# Host side of the directory-link test: inside the Wine prefix's drive C, makes
#   zorvi-link-fixture/outside/keep.txt                  (must survive)
#   zorvi-link-fixture/<area>/file.txt and
#   zorvi-link-fixture/<area>/linked -> ../outside       (a Unix symbolic link)
# for the areas "install" (the uninstaller's cleaner) and "contents" (deleteFolderContents).
# Wine reports such a link as a directory with FILE_ATTRIBUTE_REPARSE_POINT; a link made from the
# Windows side (CreateSymbolicLinkW) is not made at all by Wine 8.
# usage: make-link-fixture.sh create|remove
# Under scripts/test the links are made in every lane's prefix, since the tests that use them may
# run in any lane.
set -eu
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/test-env"
zorvi_enter_test_env || exit 1
prefixes=("$WINEPREFIX")
if [ -n "${CTEST_RESOURCE_GROUP_0_LANE:-}" ]; then
  prefixes=()
  for lane in "$zorvi_guard_root"/build/test-lanes/[0-9]*; do
    prefixes+=("$(sed -n 's/^WINEPREFIX=//p' "$lane")")
  done
fi
for prefix in "${prefixes[@]}"; do
  root="$prefix/drive_c/zorvi-link-fixture"
  rm -rf "$root"
  [ "${1:-create}" = remove ] && continue
  mkdir -p "$root/outside"
  echo keep >"$root/outside/keep.txt"
  for area in install contents; do
    mkdir -p "$root/$area"
    echo file >"$root/$area/file.txt"
    ln -s ../outside "$root/$area/linked"
  done
  echo "made $root"
done

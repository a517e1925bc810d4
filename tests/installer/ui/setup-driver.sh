# Sourced by the scripts that drive the real ZorviSetup.exe from outside with xdotool, on the
# display of scripts/test. Each run gets its own Wine prefix, copied from the pristine template,
# so that what an installation writes (files, registry values, shortcuts) stays in that run.
#
# setup_prepare NAME SETUP PROBE STUBS: the prefix under build/ui-tests/NAME (NAME-lane<i> in a
#     lane), a recording handler for web addresses (HKCR http), the stub record file; sets the
#     variables below.
# setup_start [ARGS]: starts the installer in the background (its pid in the list "pids").
# setup_wait_exit PID: waits for that installer and fails unless it ended with exit code 0.
# find_window WIDTH HEIGHT [SECONDS]: the id of a visible installer window of that size; sets X, Y.
# window_gone WID [SECONDS]: true once the window is gone.
# grab NAME X Y W H [PX PY]...: screenshot build/setup-<shot_prefix>NAME.png, prints "px,py=r g b"
#     lines (shot_prefix: empty unless the script sets one, so that runs at once write apart).
# settle NAME X Y W H [SECONDS]: grabs until two grabs in a row are alike (the rectangle is painted and
#     holds still); false when it does not within the time (default 10 s).
# wait_for SECONDS COMMAND...: runs the command every 0.1 s until it succeeds; false after SECONDS.
# click X Y: a left click at that screen point.
# fail MESSAGE: prints it with the tail of the setup log and ends the script with 1.
# skip REASON: prints it and ends the script with 77, which ctest counts as skipped.
# accessible_value NAME: the accessible value (an edit's text) of the installer window's item of
#     that accessible name, read through its IAccessible tree; empty when there is none.
# accessible_text PREFIX: the first accessible value in the installer window that begins with
#     PREFIX (a label's text); empty when there is none.
# wait_accessible NAME EXPECTED [SECONDS]: true once that item's value is EXPECTED.
set -u
driver_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
# The lane's display (the prefix is made here); nothing runs on a display the scripts did not start.
source "$driver_root/scripts/test-env"
zorvi_enter_test_env display || exit 1
title='^Zorvi8 安装$'
pids=()
prefix=

fail() {
  echo "FAIL: $*"
  if [ -n "$prefix" ] && [ -f "$log" ]; then
    echo "--- setup log (tail):"
    iconv -f UTF-16LE -t UTF-8 "$log" 2>/dev/null | grep -v "CDiskOutputer\|SetupCleanup" | tail -40
  fi
  exit 1
}

driver_cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  if [ -n "$prefix" ]; then
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
    rm -rf "$prefix"
  fi
}
trap driver_cleanup EXIT

setup_prepare() {
  name=$1 setup_exe=$2 probe_exe=$3 stubs=$4
  # The same case may run at once in another lane (the release's wizard drives the build's case
  # with the signed installer): a prefix of its own in each lane, so that neither removes the
  # other's or shares its wineserver.
  local lane=${CTEST_RESOURCE_GROUP_0_LANE:-}
  lane=${lane#id:}
  lane=${lane%%,*}
  prefix="$driver_root/build/ui-tests/$name${lane:+-lane$lane}"
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  cp -a "$driver_root/build/wineprefix-template" "$prefix" || fail "no prefix template"
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  wineserver -p >/dev/null 2>&1
  wine cmd.exe /c exit >/dev/null 2>&1 </dev/null
  user_dir="$prefix/drive_c/users/${USER:-$(id -un)}"
  log="$user_dir/AppData/Roaming/tenvale/zorvi/setup/setupV2.log"
  install_dir="$prefix/drive_c/Program Files/tenvale/zorvi"
  desktop="$user_dir/Desktop"
  favorites="$user_dir/Favorites"
  # Web addresses go to a stub that records its command line, never to a browser.
  record="$prefix/drive_c/uirecord/record.txt"
  mkdir -p "$prefix/drive_c/uirecord"
  cp "$stubs/zorvirun.exe" "$prefix/drive_c/uirecord/browser.exe"
  printf 'REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\http\\shell\\open\\command]\r\n@="\\"C:\\\\uirecord\\\\browser.exe\\" \\"%%1\\""\r\n' \
    >"$prefix/drive_c/uirecord/http.reg"
  wine regedit /S 'C:\uirecord\http.reg' >/dev/null 2>&1
  export ZORVI_STUB_RECORD='C:\uirecord\record.txt'
}

setup_start() {
  wine "$setup_exe" "$@" >/dev/null 2>&1 &
  pids+=($!)
  last_pid=$!
}

setup_wait_exit() {
  local pid=$1 code
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the installer (pid $pid) did not end"
  wait "$pid"; code=$?
  [ "$code" = 0 ] || fail "the installer ended with exit code $code"
}

find_window() {
  local width=$1 height=$2 seconds=${3:-30} w
  for _ in $(seq $((seconds * 10))); do
    for w in $(xdotool search --onlyvisible --name "$title" 2>/dev/null); do
      # A window that went meanwhile has no geometry.
      WIDTH= HEIGHT=
      eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
      if [ "$WIDTH" = "$width" ] && [ "$HEIGHT" = "$height" ]; then echo "$w"; return 0; fi
    done
    sleep 0.1
  done
  return 1
}

# find_window runs in a subshell when its output is captured: this sets X and Y here.
window_at() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
}

window_gone() {
  local seconds=${2:-10}
  for _ in $(seq $((seconds * 10))); do
    xdotool getwindowgeometry "$1" >/dev/null 2>&1 || return 0
    xdotool search --onlyvisible --name "$title" 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}

shot_prefix=
grab() {
  local shot=$1 out status attempt; shift
  # A probe that could not read the screen, or that Wine ended before it said anything (seen once
  # in some hundreds of runs on a loaded machine: no shot, no output), has measured nothing: the
  # shot is taken once more, and the failure named on stderr.
  for attempt in 1 2; do
    out=$(wine "$probe_exe" grab "setup-$shot_prefix$shot.png" "$@" 2>/dev/null)
    status=$?
    if [ "$status" = 0 ]; then
      [ -z "$out" ] || tr -d '\r' <<<"$out"
      return 0
    fi
    echo "grab: the probe ended with exit code $status for shot $shot (attempt $attempt)" >&2
  done
  return 1
}

settle() {
  local name=$1 previous= now end=$((SECONDS + ${6:-10}))
  while :; do
    grab "$name" "$2" "$3" "$4" "$5" >/dev/null
    now=$(md5sum <"$driver_root/build/setup-$shot_prefix$name.png" 2>/dev/null)
    [ -n "$now" ] && [ "$now" = "$previous" ] && return 0
    [ $SECONDS -lt $end ] || return 1
    previous=$now
  done
}

wait_for() {
  local end=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

click() {
  xdotool mousemove "$1" "$2" click 1
}

# The colour at one point of a fresh screenshot: "r g b".
pixel() {
  grab "$1" "$2" "$3" "$4" "$5" "$6" "$7" | head -1 | cut -d= -f2
}

setup_log_has() {
  iconv -f UTF-16LE -t UTF-8 "$log" 2>/dev/null | grep -qF "$1"
}

skip() {
  echo "SKIP: $*"
  exit 77
}

accessible_value() {
  wine "$probe_exe" accessible "$1" 2>/dev/null | tr -d '\r'
}

accessible_text() {
  wine "$probe_exe" accessible 2>/dev/null | tr -d '\r' | awk -F'\t' -v p="$1" 'index($2, p) == 1 { print $2; exit }'
}

accessible_is() {
  [ "$(accessible_value "$1")" = "$2" ]
}

wait_accessible() {
  wait_for "${3:-10}" accessible_is "$1" "$2"
}

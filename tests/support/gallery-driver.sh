# Sourced by the scripts that drive `lxgallery.exe --show` from outside with xdotool, under the
# Wine prefix and display of scripts/test (the test's lane).
# gallery_start EXE: starts the gallery in the background (pid, out: its output file).
# gallery_window TITLE: the id of the first window whose name matches TITLE (a regex), asked for every
#   0.1 s for at most 60 s; empty when none shows. (xdotool search --sync ends with an X error
#   when a window it looks at goes meanwhile, as Wine's helper windows do.)
# fail MESSAGE: prints the message and the gallery's output, exits 1.
# gallery_close_with_escape [WINDOW]: presses Escape (on WINDOW when given) and expects exit code 0.
# gallery_drag X Y DX DY: presses the left button at (X, Y), moves by (DX, DY) in two steps and
#   releases, pausing between the steps so that the program sees each.
gallery_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# The lane's display and prefix; nothing runs on a display the scripts did not start.
source "$gallery_root/scripts/test-env"
zorvi_enter_test_env || exit 1
out=$(mktemp)
pid=
trap 'rm -f "$out"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null' EXIT

fail() { echo "FAIL: $*"; echo "--- program output:"; cat "$out"; exit 1; }

gallery_start() {
  "$gallery_root/scripts/wine-run" "$1" --show >"$out" 2>&1 &
  pid=$!
}

gallery_window() {
  local w end=$((SECONDS + 60))
  while [ $SECONDS -lt $end ]; do
    w=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

gallery_drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.3
  xdotool mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2))
  sleep 0.3
  xdotool mousemove $(($1 + $3)) $(($2 + $4))
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}

gallery_close_with_escape() {
  if [ -n "${1:-}" ]; then
    xdotool windowfocus "$1" 2>/dev/null
    xdotool key --window "$1" Escape
  else
    xdotool key Escape
  fi
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "Escape did not close the gallery"
  wait "$pid"; local code=$?
  pid=
  [ "$code" = 0 ] || fail "exit code $code"
}

# Sourced by the scripts that drive `lxgallery.exe --show` from outside with xdotool, under the
# Wine prefix and display of scripts/test (the test's lane). Nothing here sleeps in the hope that a
# state has come: every wait polls what the gallery prints, the window's geometry or its pixels
# until a deadline, and reports what it saw last when the deadline passes.
# gallery_start EXE: starts the gallery in the background (pid, out: its output file).
# gallery_poll SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds (0) or SECONDS have
#   passed (1); for a check that follows and reports what the last run of COMMAND saw.
# gallery_await SECONDS WHAT SEEN COMMAND...: gallery_poll, then fails with WHAT and the output of
#   SEEN (a command line, run through eval) when the deadline passed.
# gallery_count REGEX: how many lines of the gallery's output match ^REGEX$ (its line ends are CR LF).
# gallery_at_least N REGEX: true when at least N lines match.
# gallery_window TITLE: waits for the gallery to print where it put its window TITLE ("shown X Y
#   WIDTH HEIGHT TITLE", once all of its windows are on screen), then for the X window of that name
#   to stand there; sets wid, X, Y, WIDTH and HEIGHT. (xdotool search --sync ends with an X error
#   when a window it looks at goes meanwhile, as Wine's helper windows do.)
# gallery_geometry_is X Y WIDTH HEIGHT: true when the window wid stands there; sets X, Y, WIDTH and
#   HEIGHT to what the X server says.
# gallery_sync WHAT: presses F12 (which nothing in the gallery uses) and waits for the gallery to
#   print its release: all input sent before it has been handled then. A check that some input
#   changed nothing runs after this instead of after a pause.
# fail MESSAGE: prints the message and the gallery's output, exits 1.
# gallery_close_with_escape [WINDOW]: presses Escape (on WINDOW when given) and expects exit code 0.
# gallery_drag X Y DX DY: presses the left button at (X, Y), moves by (DX, DY) in two steps and
#   releases. Each step is handled before the next is sent (gallery_sync), so that the program sees
#   a press, moves and a release, not one jump, however slow it is; callers await the result.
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

gallery_poll() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

gallery_await() {
  local seconds=$1 what=$2 seen=$3
  shift 3
  gallery_poll "$seconds" "$@" || fail "$what (after ${seconds} s; last seen: $(eval "$seen"))"
}

gallery_count() { tr -d '\r' <"$out" | grep -c "^$1\$"; }
gallery_at_least() { [ "$(gallery_count "$2")" -ge "$1" ]; }
gallery_last_lines() { tr -d '\r' <"$out" | tail -3 | tr '\n' '|'; }

gallery_geometry_is() {
  local shell
  shell=$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null) || return 1
  eval "$shell"
  [ "$X $Y $WIDTH $HEIGHT" = "$1 $2 $3 $4" ]
}

# The X window named TITLE that stands where the gallery put it (sets wid).
gallery_placed() {
  local title=$1 w
  shift
  for w in $(xdotool search --name "^$title\$" 2>/dev/null); do
    wid=$w
    gallery_geometry_is "$@" && return 0
  done
  wid=
  return 1
}

gallery_window() {
  local title=$1 shown
  gallery_await 60 "no window '$title' was shown" gallery_last_lines \
    gallery_at_least 1 "shown -\?[0-9]* -\?[0-9]* [0-9]* [0-9]* $title"
  shown=$(tr -d '\r' <"$out" | grep -m1 "^shown .* $title\$" | cut -d' ' -f2-5)
  X= Y= WIDTH= HEIGHT=
  # shellcheck disable=SC2086  # four numbers
  gallery_await 30 "the window '$title' is not where the gallery put it ($shown)" \
    'echo "${wid:-no window} at $X $Y, ${WIDTH}x${HEIGHT}"' gallery_placed "$title" $shown
}

gallery_sync() {
  local seen; seen=$(gallery_count 'key up 7b')
  xdotool key F12
  gallery_await 30 "$1: the gallery did not handle a key pressed after it" gallery_last_lines \
    gallery_at_least $((seen + 1)) 'key up 7b'
}

gallery_drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  gallery_sync "the press at $1,$2"
  xdotool mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2))
  gallery_sync "the drag's first step"
  xdotool mousemove $(($1 + $3)) $(($2 + $4))
  gallery_sync "the drag's second step"
  xdotool mouseup 1
}

gallery_ended() { ! kill -0 "$pid" 2>/dev/null; }

gallery_close_with_escape() {
  if [ -n "${1:-}" ]; then
    xdotool windowfocus "$1" 2>/dev/null
    xdotool key --window "$1" Escape
  else
    xdotool key Escape
  fi
  gallery_await 30 "Escape did not close the gallery" gallery_last_lines gallery_ended
  wait "$pid"; local code=$?
  pid=
  [ "$code" = 0 ] || fail "exit code $code"
}

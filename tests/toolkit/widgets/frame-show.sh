#!/usr/bin/env bash
# The gallery's frame window from outside, as a user meets it: xdotool drags it by its caption,
# resizes it by the outermost pixel of its right border and by its bottom-right corner (where the
# shadow is fully transparent), presses its close button, and closes the gallery with Escape
# (exit code 0).
# usage: frame-show.sh <lxgallery.exe>   (under the Wine prefix and display of scripts/test)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../support/gallery-driver.sh"
gallery_start "$1"
gallery_window 'lxgallery frame'
[ "$WIDTH" = 300 ] && [ "$HEIGHT" = 200 ] || fail "frame window is ${WIDTH}x${HEIGHT}, not 300x200"
x0=$X y0=$Y

# The caption and the borders are dragged by the system's own move and size loop, not by the
# program, which moves or sizes the window with each move it takes. So each step is sent once the
# window stands where the step before put it (at most 10 s each).
# step_to X Y WIDTH HEIGHT POINTER_X POINTER_Y: moves the pointer, then awaits that geometry.
step_to() {
  xdotool mousemove "$5" "$6"
  gallery_await 10 "a drag step did not take the window to $1,$2 ${3}x$4" \
    'echo "${X},${Y} ${WIDTH}x${HEIGHT}"' gallery_geometry_is "$1" "$2" "$3" "$4"
}
# system_drag X Y DX DY: presses on the caption at (X, Y), moves by (DX, DY) in two steps and releases.
system_drag() {
  local left=$X top=$Y
  xdotool mousemove "$1" "$2" mousedown 1
  step_to $((left + $3 / 2)) $((top + $4 / 2)) "$WIDTH" "$HEIGHT" $(($1 + $3 / 2)) $(($2 + $4 / 2))
  step_to $((left + $3)) $((top + $4)) "$WIDTH" "$HEIGHT" $(($1 + $3)) $(($2 + $4))
  xdotool mouseup 1
}

# The caption starts 8 + 3 + icon + 2 pixels in; (120, 33) lies on the title text.
# The window's new place is awaited after the release (at most 10 s), then checked.
system_drag $((x0 + 120)) $((y0 + 33)) 60 40
gallery_poll 10 gallery_geometry_is $((x0 + 60)) $((y0 + 40)) "$WIDTH" "$HEIGHT"
[ "$X" = $((x0 + 60)) ] && [ "$Y" = $((y0 + 40)) ] || fail "dragging the caption moved the window to $X,$Y from $x0,$y0"

# Presses at ($1, $2) in the window, moves by ($3, $4) in five steps and releases; then waits at
# most 10 s for the window to reach the size the drag asks for, in its place, and leaves X, Y,
# WIDTH and HEIGHT at what it saw last, for the check that follows.
border_drag() {
  local left=$X top=$Y width=$((WIDTH + $3)) height=$((HEIGHT + $4))
  local x=$((X + $1)) y=$((Y + $2)) i
  xdotool mousemove "$x" "$y" mousedown 1
  for i in 1 2 3 4 5; do
    step_to "$left" "$top" $((width - $3 + $3 * i / 5)) $((height - $4 + $4 * i / 5)) \
      $((x + $3 * i / 5)) $((y + $4 * i / 5))
  done
  xdotool mouseup 1
  gallery_poll 10 gallery_geometry_is "$left" "$top" "$width" "$height"
}
border_drag 299 100 50 0
[ "$WIDTH" = 350 ] && [ "$HEIGHT" = 200 ] || fail "the right border's outer pixel resized to ${WIDTH}x${HEIGHT}, not 350x200"
border_drag 349 199 30 20
[ "$WIDTH" = 380 ] && [ "$HEIGHT" = 220 ] || fail "the corner resized to ${WIDTH}x${HEIGHT}, not 380x220"

# The close button is the last of the row at the content's top-right corner (8 in).
xdotool mousemove $((X + WIDTH - 8 - 10)) $((Y + 8 + 10)) click 1
frame_gone() { ! xdotool search --name '^lxgallery frame$' >/dev/null 2>&1; }
gallery_await 10 "the close button did not close the frame window" 'xdotool search --name "^lxgallery frame\$"' frame_gone

gid=$(xdotool search --name '^lxgallery$' | head -1)
[ -n "$gid" ] || fail "the gallery window went with the frame window"
gallery_close_with_escape "$gid"
echo "ok: frame window dragged and closed by xdotool, gallery closed by Escape"

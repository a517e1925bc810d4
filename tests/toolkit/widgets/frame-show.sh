#!/usr/bin/env bash
# The gallery's frame window from outside, as a user meets it: xdotool drags it by its caption,
# presses its close button, and closes the gallery with Escape (exit code 0).
# usage: frame-show.sh <lxgallery.exe>   (under the Wine prefix and display of scripts/test)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../support/gallery-driver.sh"
gallery_start "$1"
wid=$(timeout 60 xdotool search --sync --name '^lxgallery frame$' | head -1)
[ -n "$wid" ] || fail "no frame window appeared"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 300 ] && [ "$HEIGHT" = 200 ] || fail "frame window is ${WIDTH}x${HEIGHT}, not 300x200"
x0=$X y0=$Y

# The caption starts 8 + 3 + icon + 2 pixels in; (120, 33) lies on the title text.
gallery_drag $((x0 + 120)) $((y0 + 33)) 60 40
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$X" = $((x0 + 60)) ] && [ "$Y" = $((y0 + 40)) ] || fail "dragging the caption moved the window to $X,$Y from $x0,$y0"

# The close button is the last of the row at the content's top-right corner (300 - 8 wide).
xdotool mousemove $((X + 300 - 8 - 10)) $((Y + 8 + 10)) click 1
for _ in $(seq 50); do xdotool search --name '^lxgallery frame$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --name '^lxgallery frame$' >/dev/null 2>&1 && fail "the close button did not close the frame window"

gid=$(xdotool search --name '^lxgallery$' | head -1)
[ -n "$gid" ] || fail "the gallery window went with the frame window"
gallery_close_with_escape "$gid"
echo "ok: frame window dragged and closed by xdotool, gallery closed by Escape"

#!/usr/bin/env bash
# The gallery's scroll page from outside, as a user meets it: xdotool clicks into the document and
# turns the wheel, drags the thumb by half the track and clicks the track below and above it. The
# page prints the vertical bar's value after every move ("scroll 0.30"); the thumb is found by its
# pixels where the value puts it. Screenshots go to build/gallery-scroll-*.png.
# usage: scroll-show.sh <lxgallery.exe> <screen_shot.exe>   (under the Wine prefix and display of
# scripts/test)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../support/gallery-driver.sh"
shooter=$2
gallery_start "$1"
wid=
for _ in $(seq 60); do
  wid=$(xdotool search --name '^lxgallery scroll$' 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 1
done
[ -n "$wid" ] || fail "no scroll page appeared"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 320 ] && [ "$HEIGHT" = 520 ] || fail "scroll page is ${WIDTH}x${HEIGHT}, not 320x520"

# In the window: the content starts 8 pixels in; the area at (12, 56) of it is 280 x 420, so the
# vertical bar is 10 wide at x 288 (2 in from the area's right), from y 65 to 483; its thumb is 2 x 50
# at x 292, and travels a track of 418 - 50 = 368 pixels.
thumb_x=292 bar_top=65 track=368
thumb_centre() { awk -v v="$1" -v t=$bar_top -v k=$track 'BEGIN { printf "%d", t + k * v + 25 }'; }

# shot NAME [PX PY]...: a screenshot of the page; prints "px py r g b" for each point.
shot() { "$gallery_root/scripts/wine-run" "$shooter" "$X" "$Y" "$WIDTH" "$HEIGHT" "$@" 2>/dev/null | tr -d '\r'; }
# expect_value V: waits for the page to print "scroll V" as its latest value.
latest() { grep '^scroll ' "$out" | tail -1 | tr -d '\r'; }
expect_value() {
  for _ in $(seq 100); do
    [ "$(latest)" = "scroll $1" ] && return 0
    sleep 0.1
  done
  fail "expected the value $1, the page says: $(latest)"
}
# thumb_at V NAME: the thumb's colour at its centre for value V, the track's 40 pixels away.
thumb_at() {
  sleep 0.3
  local y; y=$(thumb_centre "$1")
  local away=$((y < bar_top + 60 ? y + 40 : y - 40))
  local colours; colours=$(shot "$2" $thumb_x "$y" $thumb_x "$away")
  local thumb track
  thumb=$(echo "$colours" | sed -n 1p | cut -d' ' -f3-)
  track=$(echo "$colours" | sed -n 2p | cut -d' ' -f3-)
  # The track is (238, 241, 244); the thumb is darker in every state (normal, hover, pressed).
  [ "$track" = "238 241 244" ] || fail "value $1: track colour '$track' at y $away"
  local r; r=$(echo "$thumb" | cut -d' ' -f1)
  [ -n "$r" ] && [ "$r" -lt 220 ] || fail "value $1: no thumb at y $y (colour '$thumb')"
}

thumb_at 0 gallery-scroll-top.png

# A click into the document gives the area (and so its bar) the focus; three notches towards the
# user scroll forward by 0.1 each, one away scrolls back.
xdotool mousemove $((X + 150)) $((Y + 200)) click 1
sleep 0.5
for _ in 1 2 3; do xdotool click 5; sleep 0.2; done
expect_value 0.30
thumb_at 0.30 gallery-scroll-wheel-down.png
xdotool click 4
expect_value 0.20
thumb_at 0.20 gallery-scroll-wheel-up.png

# Dragging the thumb by half the track moves the value by 0.5.
y=$(thumb_centre 0.20)
xdotool mousemove $((X + thumb_x)) $((Y + y)) mousedown 1
sleep 0.3
for step in 46 92 138 184; do
  xdotool mousemove $((X + thumb_x)) $((Y + y + step))
  sleep 0.2
done
xdotool mouseup 1
expect_value 0.70
thumb_at 0.70 gallery-scroll-dragged.png

# Clicks on the track below and above the thumb step by 0.1 towards the click.
xdotool mousemove $((X + thumb_x)) $((Y + 470)) click 1
expect_value 0.80
thumb_at 0.80 gallery-scroll-track-below.png
xdotool mousemove $((X + thumb_x)) $((Y + 80)) click 1
expect_value 0.70
thumb_at 0.70 gallery-scroll-track-above.png

# Back into the document: the wheel stops at the end.
xdotool mousemove $((X + 150)) $((Y + 200)) click 1
sleep 0.3
for _ in 1 2 3 4 5; do xdotool click 5; sleep 0.2; done
expect_value 1.00
thumb_at 1 gallery-scroll-end.png

# Escape on the gallery closes every window and ends the program.
gid=$(xdotool search --name '^lxgallery$' | head -1)
[ -n "$gid" ] || fail "no gallery window"
eval "$(xdotool getwindowgeometry --shell "$gid")"
xdotool mousemove $((X + 620)) $((Y + 30)) click 1
sleep 0.3
gallery_close_with_escape "$gid"
echo "ok: scrolled by wheel, thumb drag and track clicks from outside"

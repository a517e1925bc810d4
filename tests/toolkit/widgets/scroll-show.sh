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
gallery_window 'lxgallery scroll'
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
latest_is() { [ "$(latest)" = "scroll $1" ]; }
expect_value() {
  gallery_poll 10 latest_is "$1" || fail "expected the value $1, the page says: $(latest)"
}
# thumb_at V NAME: the thumb's colour at its centre for value V, the track's 40 pixels away; the
# page repaints after it prints the value, so the shot is taken again (at most 10 s) until the
# pixels show the thumb there.
thumb_seen() {
  local colours; colours=$(shot "$1" $thumb_x "$2" $thumb_x "$3")
  seen_thumb=$(echo "$colours" | sed -n 1p | cut -d' ' -f3-)
  seen_track=$(echo "$colours" | sed -n 2p | cut -d' ' -f3-)
  local r; r=$(echo "$seen_thumb" | cut -d' ' -f1)
  # The track is (238, 241, 244); the thumb is darker in every state (normal, hover, pressed).
  [ "$seen_track" = "238 241 244" ] && [ -n "$r" ] && [ "$r" -lt 220 ]
}
thumb_at() {
  local y; y=$(thumb_centre "$1")
  local away=$((y < bar_top + 60 ? y + 40 : y - 40))
  seen_thumb= seen_track=
  gallery_poll 10 thumb_seen "$2" "$y" "$away"
  [ "$seen_track" = "238 241 244" ] || fail "value $1: track colour '$seen_track' at y $away"
  local r; r=$(echo "$seen_thumb" | cut -d' ' -f1)
  [ -n "$r" ] && [ "$r" -lt 220 ] || fail "value $1: no thumb at y $y (colour '$seen_thumb')"
}

thumb_at 0 gallery-scroll-top.png

# A click into the document gives the area (and so its bar) the focus; three notches towards the
# user scroll forward by 0.1 each (each awaited), one away scrolls back.
xdotool mousemove $((X + 150)) $((Y + 200)) click 1
for value in 0.10 0.20 0.30; do
  xdotool click 5
  expect_value $value
done
thumb_at 0.30 gallery-scroll-wheel-down.png
xdotool click 4
expect_value 0.20
thumb_at 0.20 gallery-scroll-wheel-up.png

# Dragging the thumb by half the track moves the value by 0.5.
y=$(thumb_centre 0.20)
# Each step is handled before the next is sent.
xdotool mousemove $((X + thumb_x)) $((Y + y)) mousedown 1
gallery_sync "the press on the thumb"
for step in 46 92 138 184; do
  xdotool mousemove $((X + thumb_x)) $((Y + y + step))
  gallery_sync "the thumb dragged by $step"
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

# Back into the document: the wheel stops at the end. Five notches from 0.70: the last two change
# nothing, and have been handled once a key pressed after them has.
xdotool mousemove $((X + 150)) $((Y + 200)) click 1
for value in 0.80 0.90 1.00; do
  xdotool click 5
  expect_value $value
done
xdotool click 5 click 5
gallery_sync "two notches at the end"
expect_value 1.00
thumb_at 1 gallery-scroll-end.png

# Escape on the gallery closes every window and ends the program.
gid=$(xdotool search --name '^lxgallery$' | head -1)
[ -n "$gid" ] || fail "no gallery window"
eval "$(xdotool getwindowgeometry --shell "$gid")"
xdotool mousemove $((X + 620)) $((Y + 30)) click 1
gallery_close_with_escape "$gid"
echo "ok: scrolled by wheel, thumb drag and track clicks from outside"

#!/usr/bin/env bash
# lxgallery.exe --show from outside, as a user meets it: xdotool finds its window, presses on the
# first state frame (which prints "clicked state0"), checks the live check box ("checked 1") and
# closes it with Escape (exit code 0).
# usage: gallery-show.sh <lxgallery.exe>   (under the Wine prefix and display of scripts/test)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../support/gallery-driver.sh"
gallery_start "$1"
gallery_window lxgallery
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 650 ] || fail "window is ${WIDTH}x${HEIGHT}, not 640x650"

# The normal state frame spans (20, 286) to (102, 314) in the window.
xdotool mousemove $((X + 61)) $((Y + 300)) click 1
gallery_await 10 "the press did not reach the state frame" gallery_last_lines gallery_at_least 1 "clicked state0"

# The live check box sits at (280, 600) in the window: a click checks it.
xdotool mousemove $((X + 290)) $((Y + 610)) click 1
gallery_await 10 "the click did not check the live check box" gallery_last_lines gallery_at_least 1 "checked 1"

gallery_close_with_escape
echo "ok: clicked and checked by xdotool, closed by Escape"

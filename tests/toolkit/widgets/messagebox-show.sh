#!/usr/bin/env bash
# The gallery's message box from outside, as a user meets it: xdotool opens it with the live row's
# button and clicks OK, Cancel and the close button in turn at the places the layout fixes; each
# click gives exactly one answer naming that button, and the box is deleted. A click beside the
# dialog, on a state frame of the gallery beneath, does not reach the frame.
# usage: messagebox-show.sh <lxgallery.exe>   (under the Wine prefix and display of scripts/test)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../support/gallery-driver.sh"
gallery_start "$1"
gallery_window lxgallery
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 650 ] || fail "window is ${WIDTH}x${HEIGHT}, not 640x650"

# The opening button sits at (110, 598), 60 x 20. The box fills the 640 x 650 gallery: its
# 340 x 200 dialog lies at (150, 225); OK (60 x 20) at (354, 355), Cancel at (424, 355), the close
# button (44 x 22) at (446, 225).
# Lines of the gallery's output that read exactly $1 (its lines end in CR LF).
count() { gallery_count "$1"; }
# The gallery prints "opened message box" once the box shows.
opened=0
open_box() {
  xdotool mousemove $((X + 140)) $((Y + 608)) click 1
  opened=$((opened + 1))
  gallery_await 10 "the button did not open message box $opened" gallery_last_lines \
    gallery_at_least $opened 'opened message box'
}

answered=0
for case in "ok 384 365" "cancle 454 365" "closed 468 236"; do
  set -- $case
  open_box
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
  answered=$((answered + 1))
  gallery_await 10 "clicking $1 did not delete the box" gallery_last_lines \
    gallery_at_least $answered 'message box deleted'
  [ "$(count "message box $1")" = 1 ] || fail "clicking $1 gave $(count "message box $1") answers naming it"
  [ "$(count 'message box [a-z]*')" = $((answered * 2)) ] || fail "after $1: answers and deletions do not add up"
done

# With a box open, a click on the first state frame (at (61, 300), beside the dialog) stays on
# the overlay; then the close button answers and the gallery's frame takes clicks again. The click
# beside the dialog has been handled once the close button's answer has come (input is handled in
# order), so both are checked then: the close button gave the box's only answer.
open_box
xdotool mousemove $((X + 61)) $((Y + 300)) click 1
xdotool mousemove $((X + 468)) $((Y + 236)) click 1
gallery_await 10 "the close button did not delete the box" gallery_last_lines gallery_at_least 4 'message box deleted'
grep -q "clicked state0" "$out" && fail "a click beside the dialog reached the gallery beneath"
[ "$(count 'message box closed')" = 2 ] || fail "the close button did not answer the box"
[ "$(count 'message box [a-z]*')" = 8 ] || fail "a click beside the dialog answered the box"
xdotool mousemove $((X + 61)) $((Y + 300)) click 1
gallery_await 10 "the gallery took no click after the box went" gallery_last_lines gallery_at_least 1 "clicked state0"

gallery_close_with_escape "$wid"
echo "ok: message box answered by OK, Cancel and close, deleted each time; clicks beside it stay on it"

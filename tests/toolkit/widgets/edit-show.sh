#!/usr/bin/env bash
# The gallery's line edit from outside, as a user meets it: xdotool clicks it, types, presses
# Backspace, Tab, Enter, Home, End, Shift+arrows, Ctrl+A/C/X/V and selects with the mouse. The
# edit holds 20 width units (a CJK character takes 2) and starts with "安装 Zorvi" (10 units); Chinese
# text reaches it through the clipboard. The gallery prints "edit <kind> <code> <text>" for every
# inserted (1) or removed (2) character, with the whole text after the change. Each step's lines are
# counted once the gallery has handled a key pressed after the step, so a key that must change
# nothing has had its chance to.
# usage: edit-show.sh <lxgallery.exe>   (under the Wine prefix and display of scripts/test)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../support/gallery-driver.sh"
gallery_start "$1"
gallery_window lxgallery
# The edit spans (470, 597) to (620, 620) in the window.
ex=$((X + 470)) ey=$((Y + 597))

# The edit lines of the gallery's output (its line ends are CR LF).
lines() { tr -d '\r' <"$out" | grep '^edit '; }
edits() { lines | wc -l; }
# Waits until the gallery has handled all input sent so far (so that no more edit lines can come);
# fails with the step's name unless there are exactly n.
expect_edits() {
  gallery_sync "$2"
  [ "$(edits)" = "$1" ] || fail "$2: $(edits) edit events, expected $1"
}
last_text() { lines | tail -1 | cut -d' ' -f4-; }
expect_text() { [ "$(last_text)" = "$1" ] || fail "$2: text is '$(last_text)', expected '$1'"; }
# Kinds of the edit lines after the first n: a string of 1s and 2s.
kinds_after() { lines | tail -n +$(($1 + 1)) | cut -d' ' -f2 | tr -d '\n'; }

# A click right of the text puts the caret at its end; typed Latin text is inserted there.
xdotool mousemove $((ex + 140)) $((ey + 12)) click 1
gallery_sync "clicking into the edit"
xdotool type --delay 80 'ab'
expect_edits 2 "typing ab"
expect_text "安装 Zorviab" "typing ab"
xdotool key BackSpace BackSpace
expect_edits 4 "two backspaces"
expect_text "安装 Zorvi" "two backspaces"

# Tab and Enter change nothing.
xdotool key Tab Return
expect_edits 4 "Tab and Enter"

# Ctrl+A, Ctrl+C, End, Ctrl+V: the Chinese and Latin text comes back through the clipboard, one
# event per character, and fills the 20 units exactly.
xdotool key ctrl+a ctrl+c End ctrl+v
expect_edits 12 "pasting 安装 Zorvi"
[ "$(kinds_after 4)" = 11111111 ] || fail "the paste gave edit events $(kinds_after 4), not eight insertions"
expect_text "安装 Zorvi安装 Zorvi" "pasting 安装 Zorvi"
# Full: another character is refused.
xdotool type 'x'
expect_edits 12 "typing into a full edit"
# One unit free: a CJK character (the paste's first) is refused, a Latin one fits.
xdotool key BackSpace
expect_edits 13 "backspace"
xdotool key ctrl+v
expect_edits 13 "pasting a CJK character into one free unit"
xdotool type 'q'
expect_edits 14 "typing q into one free unit"
expect_text "安装 Zorvi安装 Zorvq" "typing q into one free unit"

# Home, Shift+Right twice selects 安装; Ctrl+X cuts it (removed from the right end down).
xdotool key Home shift+Right shift+Right ctrl+x
expect_edits 16 "cutting the selection"
[ "$(lines | tail -2 | cut -d' ' -f2-3 | tr '\n' ' ')" = "2 88c5 2 5b89 " ] \
  || fail "the cut removed $(lines | tail -2 | cut -d' ' -f3 | tr '\n' ' ')"
expect_text " Zorvi安装 Zorvq" "cutting the selection"
# Shift+Left from a selection extends it; Left without Shift collapses it: nothing is removed.
xdotool key Right shift+Right shift+Left shift+Left Left
expect_edits 16 "moving the caret"
xdotool key End ctrl+v
expect_edits 18 "pasting the cut text at the end"
expect_text " Zorvi安装 Zorvq安装" "pasting the cut text at the end"

# Ctrl+X without a selection empties the field and puts all of it on the clipboard.
xdotool key Home ctrl+x
expect_edits 34 "cutting without a selection"
expect_text "" "cutting without a selection"
xdotool key ctrl+v
expect_edits 50 "pasting the whole text back"
expect_text " Zorvi安装 Zorvq安装" "pasting the whole text back"

# A drag from the left edge into the text selects a part of it; Ctrl+X removes just that part.
gallery_drag $((ex + 3)) $((ey + 12)) 48 0
xdotool key ctrl+x
gallery_sync "cutting the dragged selection"
removed=$(($(edits) - 50))
[ "$removed" -gt 0 ] && [ "$removed" -lt 16 ] || fail "the dragged selection removed $removed characters"
[ "$(kinds_after 50 | tr -d 2)" = "" ] || fail "the cut of the dragged selection inserted something"
case " Zorvi安装 Zorvq安装" in
  *"$(last_text)") ;;
  *) fail "the dragged selection was not the start of the text: '$(last_text)' is left" ;;
esac

gallery_close_with_escape "$wid"
echo "ok: typed, pasted, cut and selected in the gallery's edit with xdotool; $removed characters selected by the drag"

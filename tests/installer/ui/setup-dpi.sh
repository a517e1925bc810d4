#!/usr/bin/env bash
# The installer and the uninstaller at a display scale other than 100 %, as a user meets them: the
# lane's throwaway prefix reports the DPI (HKCU\Control Panel\Desktop "LogPixels"), the real
# programs run there, xdotool clicks at the scaled places, screenshots go to build/setup-dpi-*.png.
# usage: setup-dpi.sh DPI ZorviSetup.exe zorvi_ui_probe.exe STUB_FOLDER
# Checked at that DPI (120, 144 or 192): every window's outer size is its 96-DPI size times
# DPI / 96, rounded; the agreement text's ink is that much higher than at 96 DPI (measured in the
# committed docs/screenshots/installer-first-page.png); the edge where the first page's picture
# meets the white below spans at most 2 device pixels; the agreement box, the install button, the
# finishing options and the finish button answer clicks at their scaled places; the installation
# completes, and the installed uninstaller's confirmation and progress windows remove it again.
source "$(dirname "${BASH_SOURCE[0]}")/setup-driver.sh"
dpi=$1
setup_prepare "dpi-$dpi" "$2" "$3" "$4"
shot_prefix="dpi-$dpi-"
measure="$driver_root/tests/installer/ui/png-measure.py"
shots="$driver_root/build"

# The DPI the system reports to programs that declare themselves aware of it. Only this run's
# prefix (below build/ui-tests/) is changed.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
  fail "LogPixels could not be set in the test prefix"

# A length in 96-DPI units in device pixels: times DPI / 96, rounded.
d() { echo $((($1 * dpi + 48) / 96)); }
m=8
# A click at content coordinates (96-DPI units) of the window at X, Y.
click_content() { click $((X + $(d $((m + $1))))) $((Y + $(d $((m + $2))))); }
pixel_content() { pixel "$1" $((X + $(d $((m + $2))))) $((Y + $(d $((m + $3))))) 1 1 0 0; }

setup_start
setup_pid=$last_pid
wid=$(find_window "$(d 538)" "$(d 342)" 60) || {
  if find_window 538 342 1 >/dev/null; then
    fail "the wizard is 538 x 342 at $dpi DPI: it did not scale"
  fi
  fail "no wizard of $(d 538) x $(d 342) appeared at $dpi DPI"
}
# The check window (356 x 216) closes once the wizard's first paint is done.
wait_for 15 eval '! find_window "$(d 356)" "$(d 216)" 1 >/dev/null' || fail "the check window stayed with the wizard"
window_at "$wid"
setup_log_has "is shown at $dpi DPI." || fail "the installer's log does not say it is shown at $dpi DPI"
xdotool mousemove 0 0
settle first-page $X $Y $WIDTH $HEIGHT || fail "the wizard did not settle"
echo "wizard at $dpi DPI: $WIDTH x $HEIGHT"

# The agreement text (window 80, 286, 200 x 26; the committed 96-DPI shot has 16 pixels of backdrop).
ink96=$(python3 "$measure" ink "$driver_root/docs/screenshots/installer-first-page.png" 96 302 200 26)
ink=$(python3 "$measure" ink "$shots/setup-dpi-$dpi-first-page.png" "$(d 80)" "$(d 286)" "$(d 200)" "$(d 26)")
echo "agreement text ink: $ink rows at $dpi DPI, $ink96 at 96 DPI"
[ "$ink96" -gt 5 ] || fail "no text ink in the 96-DPI screenshot"
diff=$((ink * 96 - ink96 * dpi))
[ ${diff#-} -le 144 ] || fail "the text's ink is $ink rows, not about $ink96 x $dpi / 96"
# The picture's lower edge (window x 44, between y 226 and 246).
spread=$(python3 "$measure" edge "$shots/setup-dpi-$dpi-first-page.png" "$(d 44)" "$(d 226)" "$(d 20)")
echo "picture edge: $spread pixels between the colours"
[ "$spread" -le 2 ] || fail "the picture's edge spans $spread pixels: blurred"

# The install button's disc is blue while the agreement is ticked; the box answers at its place.
disc_blue() { pixel_content "$1" 230 110 | awk '{ exit !($3 > $1 + 60) }'; }
disc_blue disc-on || fail "the install button is not blue at first"
click_content 45 288
xdotool mousemove 0 0
wait_for 10 eval '! disc_blue disc-off' || fail "the agreement box did not untick at its scaled place"
grab agreement-unticked $X $Y $WIDTH $HEIGHT >/dev/null
click_content 270 148
click_content 45 288
xdotool mousemove 0 0
wait_for 10 disc_blue disc-back || fail "the agreement box did not tick again"
setup_log_has "onNextClicked" && fail "the install button worked with the agreement unticked"

# Install; the finish page is the 453-high window.
click_content 270 148
wait_for 10 setup_log_has "ZorviMainWindow::onNextClicked, current page is 0" ||
  fail "the install button did not answer at its scaled place"
wid=$(find_window "$(d 538)" "$(d 453)" 120) || fail "no finish page of $(d 538) x $(d 453)"
window_at "$wid"
xdotool mousemove 0 0
# The window grows before its first frame at the new size is presented (Wine shows the new part
# black until then), which takes a while at this scale on a busy machine: two equal shots alone
# may catch the moment in between. Its white area below the picture says the frame has come.
wait_for 10 eval '[ "$(pixel_content finish-white 40 420)" = "255 255 255" ]' ||
  fail "the finish page's white area does not show (last seen: $(pixel_content finish-white 40 420))"
settle finish-page $X $Y $WIDTH $HEIGHT || fail "the finish page did not settle"
echo "finish page at $dpi DPI: $WIDTH x $HEIGHT at $X, $Y"
# The whole grown window is on the screen.
[ $((Y + HEIGHT)) -le "$(xdotool getdisplaygeometry | cut -d' ' -f2)" ] || fail "the finish page reaches below the screen"

# Untick starting the client, autorun and the favourite; the finish button ends the installer.
for option in "98 326" "322 326" "322 358"; do click_content $option; done
settle finish-unticked $X $Y $WIDTH $HEIGHT || fail "the finish page did not settle"
click_content 263 202
setup_wait_exit "$setup_pid"
[ -f "$install_dir/Uninstall.exe" ] || fail "the installation did not complete"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Zorvi >/dev/null 2>&1 &&
  fail "the Run value was written: the autorun option did not untick at its scaled place"
[ -f "$favorites/Tenvale游戏网.url" ] && fail "the favourite was written: its option did not untick"
[ -f "$desktop/Pelio游戏.lnk" ] || fail "the ticked game-box option made no shortcut"

# The installed uninstaller: its confirmation (356 x 216) and its copy's progress window (538 x 342).
title='^Zorvi8 卸载$'
wine "$install_dir/Uninstall.exe" >/dev/null 2>&1 &
pids+=($!)
wid=$(find_window "$(d 356)" "$(d 216)" 60) || fail "no confirmation of $(d 356) x $(d 216)"
window_at "$wid"
xdotool mousemove 0 0
settle uninstall-confirm $X $Y $WIDTH $HEIGHT || fail "the confirmation did not settle"
click $((X + $(d 123))) $((Y + $(d 153)))
wid=$(find_window "$(d 538)" "$(d 342)" 60) || fail "no progress window of $(d 538) x $(d 342)"
window_at "$wid"
uninstall_log="$user_dir/AppData/Roaming/tenvale/zorvi/setup/unistV2.log"
wait_for 60 eval 'iconv -f UTF-16LE -t UTF-8 "$uninstall_log" 2>/dev/null | grep -qF "Clean finish, stop timer."' ||
  fail "the uninstaller did not finish"
xdotool mousemove 0 0
settle uninstall-done $X $Y $WIDTH $HEIGHT || fail "the done window did not settle"
click $((X + $(d 263))) $((Y + $(d 275)))
window_gone "$wid" 15 || fail "the done window's OK did not answer at its scaled place"
wait_for 30 eval '[ ! -e "$install_dir/Zorvi.exe" ]' || fail "the uninstaller left the client"
echo "installed and removed at $dpi DPI"

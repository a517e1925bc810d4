#!/usr/bin/env bash
# The installer's windows as a user meets them: the real ZorviSetup.exe in a prefix of its own,
# xdotool clicks at the places the window geometry fixes, screenshots written to build/setup-*.png,
# and afterwards the files and registry values that the finishing options write.
# usage: setup-windows.sh CASE ZorviSetup.exe zorvi_ui_probe.exe STUB_FOLDER
#   normal-all    install, the progress page moves and fades, finish with every option ticked
#   normal-none   the same, with every finishing option unticked
#   close-rules   progress page: close button disabled, system Close grey, Alt+F4 ignored; finish
#                 page: Alt+F4 ignored, the close button finishes
#   second        a second installer while the first shows its wizard: OK and close end it with 0
#   second-keyboard the same with keys only (no mouse event after the start): the check window read
#                 from outside, Enter (its OK) and Escape (its close) end it with 0
#   minimised     the finish page reached while minimised keeps its height until restored
#   leave-first   close button and Alt+F4 on the first page ask; Cancel and the box's close stay
#   bad-folder    a folder on a drive that does not exist: 0.00G free; the path edit takes a display
#                 width of 120 (Latin 1, Chinese 2) and refuses more; install: prompt, nothing installed
#   browse        Wine's folder picker: a drive root gives C:\zorvi, a folder C:\Games\zorvi, a folder
#                 too long for the edit and Cancel change nothing; the files land in the folder chosen
#   small-drive   a 1 MB drive (tmpfs; skipped where mount is not allowed): the free-space figure
#                 follows the drive, the required one stays; install: prompt type 1, nothing extracted;
#                 a silent installation there fails with -5 and logs the full disk's error
#   client-continue, client-cancel
#                 a client running from the install folder: Continue closes it and installs,
#                 Cancel stops and ends with exit code 0
#   first-page    the agreement unticked disables install, ticked again enables it; the licence
#                 opens in place, scrolls with the wheel, OK brings the first view back; the
#                 custom-install toggle opens the window to 453 and back to 342
#   custom-folder a new folder typed into the path edit (Latin, and Chinese through the
#                 clipboard) is where the files land and what the registry names
#   damaged       an archive that cannot be extracted: the failure notice, its OK ends the installer
#   keyboard      the whole installation with keys only (no mouse event after the start): Space
#                 unticks and ticks the agreement, Enter opens and closes the licence, Space opens
#                 the custom area, a folder typed into the path edit, Enter installs; on the finish
#                 page Space unticks two options and Enter finishes; focus rings shot to build/
#   keyboard-leave Escape on the first page asks; Cancel by Tab and Space stays, Escape again and
#                 Enter on OK leave
source "$(dirname "${BASH_SOURCE[0]}")/setup-driver.sh"
case_name=$1
setup_prepare "$case_name" "$2" "$3" "$4"
# Shots of cases that run at once in other lanes go to files of their own, and so do those of a
# released installer driven through the same case.
shot_prefix="$case_name-"
case $2 in */release-tests/*) shot_prefix="release-$shot_prefix" ;; esac

# Content sits inside the frame window's 8-pixel shadow margin.
m=8
# Finishing options: object name, column x, row centre y (content coordinates of the finish page).
declare -A option_x=([runZorvi]=98 [viewNew]=98 [pelio]=98 [autoRun]=322 [favor]=322)
declare -A option_y=([runZorvi]=326 [viewNew]=357 [pelio]=388 [autoRun]=326 [favor]=358)

# One shot of the progress page: "<length> <r g b>", the blue part of the progress bar in pixels
# (every other pixel of its row is sampled) and the colour of the progress picture at (200, 142).
progress_sample() {
  local shot=$1 args=() x
  for x in $(seq 76 2 444); do args+=($((m + x)) $((m + 296))); done
  grab "$shot" $X $Y 538 342 "${args[@]}" $((m + 200)) $((m + 142)) |
    awk -F'[=, ]' -v row=$((m + 296)) '$2 == row { if ($5 > 180 && $3 < 150) n += 2; next } { c = $3 " " $4 " " $5 }
      END { print n + 0, c }'
}

# The darkest grey level ((r + g + b) / 3) of a screen rectangle, every pixel sampled.
darkest() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5 args=() i j
  for j in $(seq 0 $((h - 1))); do for i in $(seq 0 $((w - 1))); do args+=("$i" "$j"); done; done
  grab "$shot" "$x" "$y" "$w" "$h" "${args[@]}" |
    awk -F'[= ]' 'BEGIN { d = 255 } { v = ($2 + $3 + $4) / 3; if (v < d) d = v } END { printf "%d\n", d }'
}

# First-page places (content coordinates): the agreement's box, the licence link, the toggle, the
# licence view's OK button and the path edit's right end.
agree_x=45 agree_y=288 link_x=236 link_y=289 toggle_x=476 toggle_y=291 ok_x=269 ok_y=283 edit_x=360 edit_y=369
browse_x=413 browse_y=369
# Opens or closes the custom area with its toggle; leaves wid/X/Y on the window of the new height.
custom_area() {
  local height=342
  [ "$1" = open ] && height=453
  click $((X + m + toggle_x)) $((Y + m + toggle_y))
  wid=$(find_window 538 $height 5) || fail "the toggle did not $1 the custom area ($height high)"
  window_at "$wid"; xdotool mousemove $((X + 5)) $((Y + 5))
  settle "custom-$1" $X $Y 538 $height || fail "the window did not settle after the toggle"
}
# The md5 of a screen rectangle once it holds still.
region_md5() {
  settle "$1" "$2" "$3" "$4" "$5" || return 1
  md5sum <"$driver_root/build/setup-$shot_prefix$1.png" | cut -d' ' -f1
}

# The prompt's buttons on the 342-high window: its 340 x 200 dialog is centred in the content.
prompt_ok() { click $((X + m + 91 + 115)) $((Y + m + 63 + 140)); }
prompt_cancel() { click $((X + m + 91 + 225)) $((Y + m + 63 + 140)); }
prompt_close() { click $((X + m + 91 + 325)) $((Y + m + 63 + 15)); }
# True while the wizard shows no prompt: the page's own pixel at the dialog's blank middle.
no_prompt() {
  [ "$(pixel "$1" $X $Y 538 342 $((m + 91 + 300)) $((m + 63 + 90)))" != "255 255 255" ]
}
prompt_shown() { ! no_prompt "$1"; }
# Waits (at most 10 s each) for the log line (when given) and for a prompt's dialog (the white
# below its title band) over the wizard; its shot is build/setup-<case>-SHOT.png. The callers then
# check the state as the last shot shows it.
wait_prompt() {
  local shot=$1
  xdotool mousemove 0 0
  [ -z "$2" ] || wait_for 10 setup_log_has "$2"
  wait_for 10 prompt_shown "$shot"
}
# Waits (at most 10 s) until the first page has logged its prompt of the type at least count times,
# then for that prompt on the screen (shot names the picture).
wait_nth_prompt() {
  local shot=$1 type=$2 count=$3
  wait_for 10 eval '[ "$(iconv -f UTF-16LE -t UTF-8 "$log" | grep -cF "_showPrompt, current page is 0, type is '"$type"'")" -ge '"$count"' ]'
  wait_prompt "$shot" "ZorviMainWindow::_showPrompt, current page is 0, type is $type"
}
# Waits (at most 10 s) until the prompt is gone.
wait_no_prompt() {
  wait_for 10 no_prompt "$1"
}
# Leaves the wizard's first page: its close button, then the prompt's OK once it shows.
leave_first_page() {
  click $((X + m + 507)) $((Y + m + 15))
  wait_prompt "$1" "" || fail "the close button did not ask"
  prompt_ok
}

wizard() {
  wid=$(find_window 538 342 60) || fail "no wizard appeared"
  # The check window closes as the wizard opens: once the wizard's first paint is done, which
  # under Wine on a busy machine can take a few seconds.
  wait_for 15 eval '! find_window 356 216 1 >/dev/null' || fail "the check window stayed with the wizard"
  window_at "$wid"
  settle wizard $X $Y 538 342 || fail "the wizard did not settle"
}

# The wizard's window gets the keyboard without any mouse event.
activate() {
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
}
# Every control Tab reaches in the window as it is now has a readable name and a fitting role,
# read from this process's outside as a screen reader reads it; the list goes to the output.
controls_named() {
  local listing status
  listing=$(wine "$probe_exe" controls 2>/dev/null); status=$?
  listing=$(tr -d '\r' <<<"$listing")
  [ $status = 0 ] || fail "a control without a usable name or role ($1):
$listing"
  echo "controls ($1): $(echo "$listing" | cut -f1,2 | tr '\t\n' ': ')"
}
# Presses the keys in turn; the window handles its input in order, so a state awaited after them
# has seen every one.
keys() {
  xdotool key --delay 80 "$@"
}

# Presses install and follows the progress page until the finish page: bar lengths never shrink
# and grow, the picture switches with a fade. Leaves wid/X/Y on the finish page.
install_and_follow() {
  local first_page
  first_page=$(pixel normal-first $X $Y 538 342 $((m + 200)) $((m + 142)))
  click $((X + m + 270)) $((Y + m + 148))
  # Samples start once the progress page has replaced the first page, whose agreement line crosses
  # the bar's row: its picture covers the install button.
  wait_for 10 setup_log_has "ZorviMainWindow::onNextClicked, current page is 0" || fail "install did not start"
  wait_for 10 eval '[ "$(pixel progress-shown $X $Y 538 342 $((m + 200)) $((m + 142)))" != "$first_page" ]' ||
    fail "the progress page did not replace the first page"
  # The helper programs keep the page busy for about three times their sleep; samples are taken
  # for as long as it shows, within a deadline rather than a count (a sample's time varies).
  local lengths=() colours=() shot=0 geometry deadline=$((SECONDS + 150))
  # The numbered shots of an earlier, longer run would stay beside this run's.
  rm -f "$driver_root/build/setup-${shot_prefix}progress-"*.png
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "$HEIGHT" = 342 ] || break
    [ $SECONDS -lt $deadline ] || fail "the progress page did not end"
    read -r length colour < <(progress_sample progress-$shot)
    # A sample taken while the finish page replaced the progress page does not count.
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "$HEIGHT" = 342 ] || break
    lengths+=("$length")
    colours+=("$colour")
    shot=$((shot + 1))
  done
  [ ${#lengths[@]} -ge 4 ] || fail "the progress page showed for only ${#lengths[@]} shots"
  local i prev=0
  for i in "${lengths[@]}"; do
    [ "$i" -ge "$prev" ] || fail "the progress bar moved backwards: ${lengths[*]}"
    prev=$i
  done
  [ "${lengths[-1]}" -gt "${lengths[0]}" ] || fail "the progress bar did not move: ${lengths[*]}"
  local distinct
  distinct=$(printf '%s\n' "${colours[@]}" | sort -u | wc -l)
  [ "$distinct" -ge 3 ] || fail "the progress picture did not fade to another one: ${colours[*]}"
  echo "progress bar: ${lengths[*]}; picture sample: ${colours[*]}"

  wid=$(find_window 538 453 30) || fail "the finish page is not 453 high"
  window_at "$wid"
  settle finish $X $Y 538 453 || fail "the finish page did not settle"
}

# Unticks the named options, leaves through the finish button, checks exit code 0.
finish_with_unticked() {
  local name
  for name in "$@"; do click $((X + m + option_x[$name])) $((Y + m + option_y[$name])); done
  # Input is handled in order: the finish button below comes after the boxes whatever the shot.
  [ $# -gt 0 ] && { settle finish-unticked $X $Y 538 453 || fail "the finish page did not settle"; }
  click $((X + m + 263)) $((Y + m + 202))
  setup_wait_exit "$setup_pid"
}

# What each finishing option left behind (ticked: "on", unticked: "off").
expect_options() {
  local run=$1 view=$2 pelio=$3 auto=$4 favor=$5
  if wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Zorvi >/dev/null 2>&1; then
    [ "$auto" = on ] || fail "the Run value was written though autorun was unticked"
  else
    [ "$auto" = off ] || fail "no Run value though autorun was ticked"
  fi
  if [ -f "$favorites/Tenvale游戏网.url" ]; then
    [ "$favor" = on ] || fail "the favourites link was written though unticked"
  else
    [ "$favor" = off ] || fail "no favourites link though ticked"
  fi
  if [ -f "$desktop/Pelio游戏.lnk" ]; then
    [ "$pelio" = on ] || fail "the game-box shortcut was made though unticked"
  else
    [ "$pelio" = off ] || fail "no game-box shortcut though ticked"
  fi
  # The installer has ended: its log tells whether it started the client; the client's own record
  # of its start may come later, and is awaited when it was started.
  if setup_log_has "ZorviSetupCore::runZorvi, started"; then
    [ "$run" = on ] || fail "the client was started though its option was unticked"
    wait_for 10 grep -qP '^start\tZorvi\.exe\t' "$record" || fail "the client that was started left no record"
  else
    [ "$run" = off ] || fail "the client was not started though its option was ticked"
    grep -qP '^start\tZorvi\.exe\t' "$record" 2>/dev/null && fail "the client started though the log says it was not"
  fi
  local page='/?zorvi' other='/zorvi8'
  [ "$view" = on ] && page='/zorvi8' other='/?zorvi'
  for _ in $(seq 50); do grep -qF "browser.exe" "$record" 2>/dev/null && break; sleep 0.2; done
  grep -P '^start\tbrowser\.exe\t' "$record" | grep -qF "$page\"" || fail "the page $page was not opened: $(cat "$record")"
  grep -P '^start\tbrowser\.exe\t' "$record" | grep -qF "$other\"" && fail "the page $other was opened too"
  [ "$(grep -cP '^start\tbrowser\.exe\t' "$record")" = 1 ] || fail "not exactly one web page opened"
}

case "$case_name" in
normal-all | normal-none)
  # The wizard's helper program keeps the post-install work (and so the progress page) busy.
  export ZORVI_STUB_SLEEP_MS=12000
  setup_start; setup_pid=$last_pid
  wizard
  setup_log_has "ZorviSetupUI::onPrepareShowMainUI, post message MSG_SHOW_MAIN_UI" || fail "no check before the wizard"
  install_and_follow
  unset ZORVI_STUB_SLEEP_MS
  if [ "$case_name" = normal-all ]; then
    finish_with_unticked
    expect_options on on on on on
  else
    finish_with_unticked runZorvi viewNew pelio autoRun favor
    expect_options off off off off off
  fi
  [ -f "$install_dir/Zorvi.exe" ] || fail "the client was not installed"
  ;;
close-rules)
  # Long enough for the checks below on a busy machine; the finish page comes when it is over.
  export ZORVI_STUB_SLEEP_MS=20000
  setup_start; setup_pid=$last_pid
  wizard
  click $((X + m + 270)) $((Y + m + 148))
  wait_for 10 setup_log_has "onNextClicked, current page is 0" || fail "install did not start"
  # The system menu (Alt+Space) opens at the window's top-left corner: its Close line is grey
  # while the Move line above it is drawn in black. Input is handled in order, so the menu also
  # shows that what was pressed before it has been handled.
  system_menu() { [ "$(darkest "$1" $((X + 18)) $((Y + 43)) 40 12)" -lt 60 ]; }
  open_system_menu() {
    click $((X + m + 300)) $((Y + m + 310))
    xdotool key alt+space
    wait_for 10 system_menu "$1" || fail "no system menu with a black Move line $2"
  }
  close_system_menu() {
    xdotool key Escape
    wait_for 10 eval '! system_menu system-menu-gone' || fail "Escape did not close the system menu"
  }
  open_system_menu system-menu
  [ "$(darkest system-menu $((X + 18)) $((Y + 128)) 40 12)" -gt 90 ] || fail "the system menu's Close is not grey"
  close_system_menu
  click $((X + m + 507)) $((Y + m + 15))
  open_system_menu system-menu-after-close "after a click on the close button"
  setup_log_has "onNextClicked, current page is 1" && fail "the progress page ended before its checks were done"
  find_window 538 342 1 >/dev/null || fail "the close button left the progress page"
  close_system_menu
  click $((X + m + 300)) $((Y + m + 310))
  xdotool key alt+F4
  open_system_menu system-menu-after-altf4 "after Alt+F4"
  find_window 538 342 1 >/dev/null || fail "Alt+F4 closed the progress page"
  close_system_menu
  grab close-rules-progress $X $Y 538 342 >/dev/null
  unset ZORVI_STUB_SLEEP_MS
  wid=$(find_window 538 453 30) || fail "no finish page"
  window_at "$wid"
  click $((X + m + 450)) $((Y + m + 420))
  xdotool key alt+F4
  open_system_menu system-menu-finish "after Alt+F4 on the finish page"
  find_window 538 453 1 >/dev/null || fail "Alt+F4 closed the finish page"
  kill -0 "$setup_pid" 2>/dev/null || fail "Alt+F4 ended the installer on the finish page"
  close_system_menu
  # The close button of the finish page is its finish button.
  click $((X + m + 507)) $((Y + m + 15))
  setup_wait_exit "$setup_pid"
  expect_options on on on on on
  ;;
second)
  setup_start; first_pid=$last_pid
  wizard
  first_wid=$wid
  for leave in ok close; do
    xdotool mousemove 0 0  # the check window must not open under the pointer (hover image)
    setup_start; second_pid=$last_pid
    cid=$(find_window 356 216 60) || fail "the second installer showed no check window"
    window_at "$cid"
    for _ in $(seq 50); do
      [ "$(pixel second-$leave $X $Y 356 216 $((m + 128)) $((m + 133)))" = "66 147 210" ] && break
      sleep 0.2
    done
    [ "$(pixel second-$leave $X $Y 356 216 $((m + 128)) $((m + 133)))" = "66 147 210" ] ||
      fail "the second installer's button did not turn into the blue OK button"
    setup_log_has "Check result is CR_SetupExist" || fail "no CR_SetupExist in the log"
    if [ $leave = ok ]; then click $((X + m + 170)) $((Y + m + 145)); else click $((X + m + 325)) $((Y + m + 15)); fi
    setup_wait_exit "$second_pid"
  done
  find_window 538 342 1 >/dev/null || fail "the first installer's wizard went"
  window_at "$first_wid"
  leave_first_page second-leave
  setup_wait_exit "$first_pid"
  [ -e "$install_dir/Zorvi.exe" ] && fail "leaving the first page installed something"
  ;;
second-keyboard)
  xdotool mousemove 0 0  # before the start: the check windows must not open under the pointer
  setup_start; first_pid=$last_pid
  wizard
  first_wid=$wid
  for key in Return Escape; do
    setup_start; second_pid=$last_pid
    cid=$(find_window 356 216 60) || fail "the second installer showed no check window"
    window_at "$cid"
    wait_for 10 eval '[ "$(pixel second-key-$key $X $Y 356 216 $((m + 128)) $((m + 133)))" = "66 147 210" ]' ||
      fail "the second installer's button did not turn into the blue OK button"
    wid=$cid; activate
    if [ $key = Return ]; then
      controls_named "check window"
      # OK has focus, unseen until the first key; Tab round the two buttons shows its ring.
      keys Tab Tab
      settle second-key-focus-ok $X $Y 356 216 || fail "the check window did not settle"
    fi
    keys $key
    setup_wait_exit "$second_pid"
  done
  find_window 538 342 1 >/dev/null || fail "the first installer's wizard went"
  wid=$first_wid; window_at "$wid"; activate
  keys Escape
  wait_for 10 prompt_shown second-key-leave || fail "Escape on the first page did not ask"
  keys Return
  setup_wait_exit "$first_pid"
  [ -e "$install_dir/Zorvi.exe" ] && fail "leaving the first page installed something"
  ;;
minimised)
  export ZORVI_STUB_SLEEP_MS=5000
  setup_start; setup_pid=$last_pid
  wizard
  click $((X + m + 270)) $((Y + m + 148))
  wait_for 10 setup_log_has "onNextClicked, current page is 0" || fail "install did not start"
  wine "$probe_exe" minimize || fail "no installer window to minimise"
  placement() { wine "$probe_exe" placement | tr -d '\r'; }
  placement_is() { case "$(placement)" in $1) ;; *) return 1 ;; esac; }
  wait_for 10 placement_is "iconic 1 *" || fail "not minimised: $(placement)"
  # Wine without a window manager reports its own restored rectangle for a minimised window: the
  # finish page must leave it exactly as the minimise left it.
  minimised=$(placement)
  wait_for 20 setup_log_has "onNextClicked, current page is 1" || fail "the finish page was not reached"
  # The page switch is handled in full once the window answers a message sent after it.
  wine "$probe_exe" sync || fail "the installer's window does not answer"
  placement=$(placement)
  [ "$placement" = "$minimised" ] || fail "the finish page changed the minimised window: $minimised, then $placement"
  wine "$probe_exe" restore
  wait_for 10 placement_is "iconic 0 height 453" || fail "restored finish page: $(placement)"
  wid=$(find_window 538 453 5) || fail "the restored finish page is not 453 high on the screen"
  window_at "$wid"
  grab minimised-restored $X $Y 538 453 >/dev/null
  unset ZORVI_STUB_SLEEP_MS
  click $((X + m + 263)) $((Y + m + 202))
  setup_wait_exit "$setup_pid"
  ;;
leave-first)
  setup_start; setup_pid=$last_pid
  wizard
  no_prompt leave-first-page || fail "a prompt shows before anything was asked"
  click $((X + m + 300)) $((Y + m + 300))
  xdotool key alt+F4
  wait_prompt leave-first-altf4 "" || fail "Alt+F4 on the first page did not ask"
  prompt_cancel
  wait_no_prompt leave-first-cancelled || fail "Cancel did not close the prompt"
  click $((X + m + 507)) $((Y + m + 15))
  wait_prompt leave-first-close "" || fail "the close button on the first page did not ask"
  prompt_close
  wait_no_prompt leave-first-closed || fail "the prompt's close button did not close it"
  # The window still answers after the prompt went: the installer did not end.
  wine "$probe_exe" sync || fail "the installer's window went with the prompt"
  kill -0 "$setup_pid" 2>/dev/null || fail "the installer ended without OK"
  leave_first_page leave-first-ok
  setup_wait_exit "$setup_pid"
  [ -e "$install_dir" ] && fail "leaving the first page installed something"
  ;;
first-page)
  setup_start; setup_pid=$last_pid
  wizard
  grab first-page $X $Y 538 342 >/dev/null
  # Inside the install button's disc: blue when enabled, grey with its disabled image.
  disc_blue() {
    pixel "$1" $((X + m + 230)) $((Y + m + 110)) 1 1 0 0 | awk '{ exit !($3 > $1 + 60) }'
  }
  disc_blue first-button || fail "the install button is not blue at first"
  click $((X + m + agree_x)) $((Y + m + agree_y))
  xdotool mousemove $((X + 5)) $((Y + 5))
  wait_for 10 eval '! disc_blue first-button-off' || fail "the install button stays blue with the agreement unticked"
  grab first-unticked $X $Y 538 342 >/dev/null
  click $((X + m + 270)) $((Y + m + 148))
  # Input is handled in order: once the agreement ticked again shows, the click on the install
  # button before it has been handled.
  click $((X + m + agree_x)) $((Y + m + agree_y))
  xdotool mousemove $((X + 5)) $((Y + 5))
  wait_for 10 disc_blue first-button-on || fail "the install button did not come back with the agreement ticked"
  setup_log_has "onNextClicked" && fail "the install button worked with the agreement unticked"

  # The sky above the install button, and the check box: the licence covers both.
  sky=$(pixel first-sky $X $Y 538 342 $((m + 60)) $((m + 80)))
  click $((X + m + link_x)) $((Y + m + link_y))
  xdotool mousemove $((X + m + 260)) $((Y + m + 150))
  wait_for 10 eval '[ "$(pixel licence-sky $X $Y 538 342 $((m + 60)) $((m + 80)))" != "$sky" ]' ||
    fail "the licence did not cover the page"
  find_window 538 342 1 >/dev/null || fail "the licence changed the window's height"
  text=$(region_md5 licence-text $((X + m + 40)) $((Y + m + 60)) 440 180) || fail "the licence text did not settle"
  xdotool click --repeat 3 5
  licence_scrolled() {
    local now
    now=$(region_md5 licence-text-scrolled $((X + m + 40)) $((Y + m + 60)) 440 180) && [ "$now" != "$text" ]
  }
  wait_for 10 licence_scrolled || fail "the licence did not scroll with the wheel"
  grab licence-scrolled $X $Y 538 342 >/dev/null
  click $((X + m + ok_x)) $((Y + m + ok_y))
  xdotool mousemove $((X + 5)) $((Y + 5))
  wait_for 10 eval '[ "$(pixel first-sky-back $X $Y 538 342 $((m + 60)) $((m + 80)))" = "$sky" ]' ||
    fail "OK did not bring the page back"
  grab licence-closed $X $Y 538 342 >/dev/null
  [ "$(pixel first-box-back $X $Y 538 342 $((m + agree_x)) $((m + agree_y)))" != "255 255 255" ] ||
    fail "OK did not bring the agreement back"

  click $((X + m + toggle_x)) $((Y + m + toggle_y))
  wid=$(find_window 538 453 5) || fail "the toggle did not open the window to 453"
  window_at "$wid"; xdotool mousemove $((X + 5)) $((Y + 5))
  settle custom-open $X $Y 538 453 || fail "the custom area did not settle"
  click $((X + m + toggle_x)) $((Y + m + toggle_y))
  wid=$(find_window 538 342 5) || fail "the toggle did not close the window to 342"
  window_at "$wid"
  settle custom-closed $X $Y 538 342 || fail "the first page did not settle"
  leave_first_page first-page-leave
  setup_wait_exit "$setup_pid"
  ;;
custom-folder)
  setup_start; setup_pid=$last_pid
  wizard
  custom_area open
  click $((X + m + edit_x)) $((Y + m + edit_y))
  xdotool key ctrl+a BackSpace
  xdotool type --delay 60 'C:\Games\Zorvi'
  wine "$probe_exe" clipboard 8bed97f3 || fail "no clipboard"  # two CJK characters
  xdotool key ctrl+v
  wait_accessible setupPathEdit 'C:\Games\Zorvi语音' || fail "the path edit shows '$(accessible_value setupPathEdit)'"
  xdotool mousemove $((X + 5)) $((Y + 5))
  settle custom-typed $X $Y 538 453 || fail "the custom area did not settle"
  custom_area close
  click $((X + m + 270)) $((Y + m + 148))
  wid=$(find_window 538 453 60) || fail "the finish page did not come"
  window_at "$wid"
  settle custom-finish $X $Y 538 453 || fail "the finish page did not settle"
  finish_with_unticked runZorvi pelio autoRun favor
  folder="$prefix/drive_c/Games/Zorvi语音"
  [ -f "$folder/Zorvi.exe" ] || fail "the files are not in the typed folder: $(ls "$prefix/drive_c/Games" 2>&1)"
  [ -e "$install_dir/Zorvi.exe" ] && fail "the default folder was installed too"
  setup_log_has 'C:\Games\Zorvi语音' || fail "the log does not name the typed folder"
  wine reg query 'HKCU\Software\tenvale\zorvi' /v RootPath 2>/dev/null | tr -d '\r' | grep -q 'C:\\Games\\Zorvi' ||
    fail "the registry does not name the typed folder"
  ;;
keyboard)
  setup_start; setup_pid=$last_pid
  wizard
  activate
  disc_blue() {
    pixel "$1" $((X + m + 230)) $((Y + m + 110)) 1 1 0 0 | awk '{ exit !($3 > $1 + 60) }'
  }
  # Focus starts on install, unseen; Tab shows it on the agreement, Space unticks and ticks it.
  grab key-first $X $Y 538 342 >/dev/null
  controls_named "first page"
  keys Tab
  settle key-focus-agreement $X $Y 538 342 || fail "the focused agreement did not settle"
  keys space
  wait_for 10 eval '! disc_blue key-agreement-off' || fail "Space did not untick the agreement"
  keys Return space
  wait_for 10 disc_blue key-agreement-on || fail "Space did not tick the agreement again"
  setup_log_has "onNextClicked" && fail "Enter installed with the agreement unticked"
  # The licence link: Enter opens the licence in place, End scrolls it, Enter (its OK) closes it.
  sky=$(pixel key-sky $X $Y 538 342 $((m + 60)) $((m + 80)))
  keys Tab
  settle key-focus-link $X $Y 538 342 || fail "the focused link did not settle"
  keys Return
  wait_for 10 eval '[ "$(pixel key-licence-sky $X $Y 538 342 $((m + 60)) $((m + 80)))" != "$sky" ]' ||
    fail "Enter on the link did not open the licence"
  text=$(region_md5 key-licence-text $((X + m + 40)) $((Y + m + 60)) 440 180) || fail "the licence did not settle"
  controls_named licence
  keys End
  wait_for 10 eval '[ "$(region_md5 key-licence-end $((X + m + 40)) $((Y + m + 60)) 440 180)" != "$text" ]' ||
    fail "End did not scroll the licence"
  keys Home
  wait_for 10 eval '[ "$(region_md5 key-licence-home $((X + m + 40)) $((Y + m + 60)) 440 180)" = "$text" ]' ||
    fail "Home did not scroll the licence back"
  keys Tab
  settle key-focus-licence $X $Y 538 342 || fail "the licence did not settle"
  keys Return
  wait_for 10 eval '[ "$(pixel key-sky-back $X $Y 538 342 $((m + 60)) $((m + 80)))" = "$sky" ]' ||
    fail "Enter did not close the licence"
  settle key-focus-install $X $Y 538 342 || fail "the first page did not settle"
  # Back on install: agreement, link, then the custom-install toggle; Space opens the area.
  keys Tab Tab Tab
  settle key-focus-toggle $X $Y 538 342 || fail "the focused toggle did not settle"
  # Its ring goes round the chevron and its text: along the toggle's middle row the ring's dark
  # left side comes before the text's first blue pixel, and its right side after the chevron.
  row=()
  for x in $(seq 380 500); do row+=($((m + x)) $((m + toggle_y))); done
  ring=$(grab key-focus-toggle-row $X $Y 538 342 "${row[@]}" | awk -F'[=, ]' '
    $3 + $4 + $5 < 200 { if (d == "") d = $1; e = $1 }
    $5 > $3 + 60 && t == "" { t = $1 }
    END { print (d != "" && t != "" && d < t && e > '$((m + 484))') ? "round" : "open: dark " d " to " e ", text from " t }')
  [ "$ring" = round ] || fail "the toggle's focus ring is not round the whole toggle ($ring)"
  keys space
  wid=$(find_window 538 453 5) || fail "Space on the toggle did not open the custom area"
  window_at "$wid"
  keys Tab ctrl+a BackSpace
  xdotool type --delay 60 'C:\Games\KeyZorvi'
  wait_accessible setupPathEdit 'C:\Games\KeyZorvi' || fail "the path edit shows '$(accessible_value setupPathEdit)'"
  settle key-focus-edit $X $Y 538 453 || fail "the typed folder did not settle"
  controls_named "custom area"
  keys Tab
  settle key-focus-browse $X $Y 538 453 || fail "the focused browse button did not settle"
  # Enter in the path edit clicks the default button: install.
  keys shift+Tab Return
  wait_for 10 setup_log_has "onNextClicked, current page is 0" || fail "Enter did not install"
  # The window was 453 high with the custom area open: the finish page is the switch the log
  # names, and the keys after it reach that page.
  wait_for 90 setup_log_has "onNextClicked, current page is 1" || fail "the finish page did not come"
  wid=$(find_window 538 453 30) || fail "the finish page is not 453 high"
  window_at "$wid"
  settle key-finish $X $Y 538 453 || fail "the finish page did not settle"
  controls_named "finish page"
  # From the finish button: run Zorvi, Space, then autorun beside it, Space; Enter finishes.
  keys Tab space
  settle key-focus-run $X $Y 538 453 || fail "the finish page did not settle"
  keys Tab space
  settle key-focus-autorun $X $Y 538 453 || fail "the finish page did not settle"
  keys Return
  setup_wait_exit "$setup_pid"
  expect_options off on on off on
  folder="$prefix/drive_c/Games/KeyZorvi"
  [ -f "$folder/Zorvi.exe" ] || fail "the files are not in the typed folder"
  [ -e "$install_dir/Zorvi.exe" ] && fail "the default folder was installed too"
  wine reg query 'HKCU\Software\tenvale\zorvi' /v RootPath 2>/dev/null | tr -d '\r' | grep -q 'C:\\Games\\KeyZorvi' ||
    fail "the registry does not name the typed folder"
  ;;
keyboard-leave)
  setup_start; setup_pid=$last_pid
  wizard
  activate
  keys Escape
  wait_for 10 prompt_shown key-leave-asked || fail "Escape on the first page did not ask"
  controls_named "leave prompt"
  # OK has focus; Tab goes to Cancel (right of OK), Space answers with it.
  keys Tab
  settle key-leave-cancel-focus $X $Y 538 342 || fail "the prompt did not settle"
  keys space
  wait_no_prompt key-leave-stayed || fail "Cancel by keyboard did not close the prompt"
  kill -0 "$setup_pid" 2>/dev/null || fail "Cancel ended the installer"
  keys Escape
  wait_for 10 prompt_shown key-leave-asked-again || fail "Escape did not ask again"
  keys Return
  setup_wait_exit "$setup_pid"
  [ -e "$install_dir" ] && fail "leaving the first page installed something"
  ;;
bad-folder)
  wine reg add 'HKCU\Software\tenvale\zorvi' /v RootPath /t REG_SZ /d 'Q:\Games\Zorvi' /f >/dev/null 2>&1
  setup_start; setup_pid=$last_pid
  wizard
  # The custom area shows the folder and 0.00G free on the missing drive.
  custom_area open
  grab bad-folder-custom $X $Y 538 453 >/dev/null
  [ "$(accessible_value setupPathEdit)" = 'Q:\Games\Zorvi' ] || fail "the path edit does not show the folder"
  free=$(accessible_text "可用空间：")
  [ "$free" = "可用空间：0.00G" ] || fail "free space on the missing drive: '$free'"
  # The edit takes a display width of 120: a Latin character counts 1, a Chinese one 2. Each step
  # ends in a state that a wrongly accepted character would never reach.
  s118='Q:\'$(printf 'a%.0s' $(seq 115))
  click $((X + m + edit_x)) $((Y + m + edit_y))
  xdotool key ctrl+a BackSpace
  xdotool type --delay 30 "${s118}a"
  wait_accessible setupPathEdit "${s118}a" 20 || fail "119 Latin characters were not all taken: $(accessible_value setupPathEdit)"
  wine "$probe_exe" clipboard 4e2d || fail "no clipboard"  # one CJK character
  xdotool key ctrl+v; xdotool type b
  wait_accessible setupPathEdit "${s118}ab" || fail "width 121 taken, or 120 refused: $(accessible_value setupPathEdit)"
  xdotool type c; xdotool key BackSpace
  wait_accessible setupPathEdit "${s118}a" || fail "a Latin character past 120 was taken: $(accessible_value setupPathEdit)"
  xdotool key BackSpace ctrl+v
  wait_accessible setupPathEdit "${s118}中" || fail "a CJK character to exactly 120 was refused: $(accessible_value setupPathEdit)"
  xdotool type d; xdotool key BackSpace
  wait_accessible setupPathEdit "$s118" || fail "a Latin character past 120 was taken: $(accessible_value setupPathEdit)"
  xdotool key ctrl+v; xdotool mousemove $((X + 5)) $((Y + 5))
  wait_accessible setupPathEdit "${s118}中" || fail "the paste was not taken: $(accessible_value setupPathEdit)"
  settle bad-folder-width $X $Y 538 453 || fail "the custom area did not settle"
  custom_area close
  click $((X + m + 270)) $((Y + m + 148))
  wait_prompt bad-folder-prompt "type is 0"
  setup_log_has "ZorviMainWindow::_showPrompt, current page is 0, type is 0" || fail "no prompt type 0"
  setup_log_has "cannot be used as install folder: its drive does not answer." || fail "the refusal's reason is not logged"
  no_prompt bad-folder-prompt && fail "no prompt over the wizard"
  prompt_cancel  # its only button, "OK", stands in the Cancel button's place
  wait_no_prompt bad-folder-after || fail "the prompt stayed"
  find_window 538 342 1 >/dev/null || fail "the first page went"
  setup_log_has "aync decompress" && fail "the extraction started"
  leave_first_page "$case_name-leave"
  setup_wait_exit "$setup_pid"
  ;;
browse)
  mkdir -p "$prefix/drive_c/Games/$(printf 'l%.0s' $(seq 110))"  # C:\Games\ll...l\zorvi: 125 wide
  setup_start; setup_pid=$last_pid
  wizard
  custom_area open
  # Wine's picker (a tree view, no edit; its texts in English, as the test environment's locale
  # gives them) opens with the desktop selected: "m" selects My Computer, Right opens it and then
  # moves to its first drive, C:; "g" selects the first folder below C: whose name begins with g.
  # pick SHOT LEAVE KEYS...: opens the picker, presses the keys, screenshots it, leaves with LEAVE.
  # Each key is followed by the picker's picture changing and then holding still.
  picker_md5() { md5sum <"$driver_root/build/setup-$shot_prefix$1.png"; }
  picker_changed() {
    grab "$1" "$PX" "$PY" "$PWIDTH" "$PHEIGHT" >/dev/null && [ "$(picker_md5 "$1")" != "$2" ]
  }
  pick() {
    local shot=$1 leave=$2 key picker= before letter=0 now
    shift 2
    click $((X + m + browse_x)) $((Y + m + browse_y))
    wait_for 10 eval 'picker=$(xdotool search --onlyvisible --name "^Browse for Folder\$")' ||
      fail "the browse button opened no folder picker"
    eval "$(xdotool getwindowgeometry --shell "$picker" | sed 's/^/P/')"
    settle "browse-$shot" "$PX" "$PY" "$PWIDTH" "$PHEIGHT" || fail "the folder picker did not settle"
    for key in "$@"; do
      # The tree's type-ahead joins letters typed less than about half a second apart into one
      # search: a letter waits out that time after the last one.
      if [ "${#key}" = 1 ]; then
        now=$(date +%s%N)
        [ $letter = 0 ] || [ $(((now - letter) / 1000000)) -ge 600 ] ||
          sleep "$(printf '0.%03d' $((600 - (now - letter) / 1000000)))"
        letter=$(date +%s%N)
      fi
      before=$(picker_md5 "browse-$shot")
      xdotool key "$key"
      wait_for 10 picker_changed "browse-$shot" "$before" || fail "the folder picker did not answer $key"
      settle "browse-$shot" "$PX" "$PY" "$PWIDTH" "$PHEIGHT" || fail "the folder picker did not settle after $key"
    done
    xdotool key "$leave"
    wait_for 5 eval '! xdotool search --onlyvisible --name "^Browse for Folder\$" >/dev/null' ||
      fail "the folder picker stayed"
    # The browse button's handler has returned once the window answers a message sent after it.
    wine "$probe_exe" sync || fail "the installer's window does not answer after the picker"
    window_at "$wid"
  }
  pick root Return m Right Right
  wait_accessible setupPathEdit 'C:\zorvi' || fail "the drive root gave '$(accessible_value setupPathEdit)'"
  pick too-long Return m Right Right Right g Right Right
  for _ in $(seq 20); do setup_log_has "longer than the path edit takes" && break; sleep 0.25; done
  setup_log_has "longer than the path edit takes" || fail "no log line for the folder too long for the edit"
  [ "$(accessible_value setupPathEdit)" = 'C:\zorvi' ] || fail "a folder too long changed the path to '$(accessible_value setupPathEdit)'"
  pick folder Return m Right Right Right g
  wait_accessible setupPathEdit 'C:\Games\zorvi' || fail "C:\Games gave '$(accessible_value setupPathEdit)'"
  pick cancel Escape m Right Right
  [ "$(accessible_value setupPathEdit)" = 'C:\Games\zorvi' ] || fail "Cancel changed the path to '$(accessible_value setupPathEdit)'"
  grab browse-chosen $X $Y 538 453 >/dev/null
  custom_area close
  click $((X + m + 270)) $((Y + m + 148))
  wid=$(find_window 538 453 60) || fail "the finish page did not come"
  window_at "$wid"
  settle browse-finish $X $Y 538 453 || fail "the finish page did not settle"
  finish_with_unticked runZorvi pelio autoRun favor
  [ -f "$prefix/drive_c/Games/zorvi/Zorvi.exe" ] || fail "the files are not in the folder chosen: $(ls "$prefix/drive_c/Games" 2>&1)"
  [ -e "$install_dir/Zorvi.exe" ] && fail "the default folder was installed too"
  ;;
small-drive)
  # R: is a 1 MB tmpfs below build/, never left mounted: unmounted on every way out.
  drive_dir="$driver_root/build/ui-tests/small-drive-r"
  small_drive_cleanup() {
    driver_cleanup
    if mountpoint -q "$drive_dir"; then umount "$drive_dir" || umount -l "$drive_dir"; fi
    rmdir "$drive_dir" 2>/dev/null
  }
  trap small_drive_cleanup EXIT
  trap 'exit 1' INT TERM HUP
  mountpoint -q "$drive_dir" 2>/dev/null && umount "$drive_dir"  # left by a run that was killed
  mkdir -p "$drive_dir"
  mounted=$(mount -t tmpfs -o size=1m zorvi-small-drive "$drive_dir" 2>&1) ||
    skip "a 1 MB tmpfs cannot be mounted here for the small drive (needs root and mount rights): $mounted"
  ln -s "$drive_dir" "$prefix/dosdevices/r:"
  setup_start; setup_pid=$last_pid
  wizard
  custom_area open
  required=$(accessible_text "所需空间：")
  free_c=$(accessible_text "可用空间：")
  case "$required" in 所需空间：*M) ;; *) fail "required space: '$required'" ;; esac
  [ "$required" != "所需空间：0M" ] || fail "the required space is 0"
  click $((X + m + edit_x)) $((Y + m + edit_y))
  xdotool key ctrl+a BackSpace
  xdotool type --delay 60 'R:\zorvi'
  wait_accessible setupPathEdit 'R:\zorvi' || fail "the path edit shows '$(accessible_value setupPathEdit)'"
  free_r=$(accessible_text "可用空间：")
  echo "C: $required $free_c; R: $(accessible_text "所需空间：") $free_r"
  [ "$free_r" = "可用空间：0.00G" ] || fail "free space on the 1 MB drive: '$free_r'"
  [ "$free_c" != "$free_r" ] || fail "the free-space figure did not change with the drive"
  [ "$(accessible_text "所需空间：")" = "$required" ] || fail "the required space changed with the drive"
  grab small-drive-custom $X $Y 538 453 >/dev/null
  custom_area close
  # Install, twice: the prompt's OK and then its close button leave the first page as it was.
  for leave in ok close; do
    click $((X + m + 270)) $((Y + m + 148))
    expected=1; [ $leave = close ] && expected=2
    wait_nth_prompt "small-drive-prompt-$leave" 1 $expected
    [ "$(iconv -f UTF-16LE -t UTF-8 "$log" | grep -cF "ZorviMainWindow::_showPrompt, current page is 0, type is 1")" = $expected ] ||
      fail "install did not show prompt type 1 (time $expected)"
    no_prompt "small-drive-prompt-$leave" && fail "no prompt over the wizard"
    if [ $leave = ok ]; then prompt_cancel; else prompt_close; fi  # its only button, "OK", stands in Cancel's place
    for _ in $(seq 20); do no_prompt "small-drive-after-$leave" && break; sleep 0.25; done
    no_prompt "small-drive-after-$leave" || fail "the prompt stayed after $leave"
    find_window 538 342 1 >/dev/null || fail "the first page went"
  done
  setup_log_has "type is 0" && fail "the small drive was taken for a missing one"
  setup_log_has "aync decompress" && fail "the extraction started"
  [ -z "$(ls -A "$drive_dir")" ] || fail "something was written to the small drive: $(ls -A "$drive_dir")"
  leave_first_page "$case_name-leave"
  setup_wait_exit "$setup_pid"
  # The silent model checks the space before it changes anything: it ends with -5 (251 as a shell
  # status), says why, and writes nothing to the drive.
  timeout 300 wine "$setup_exe" -silence 'R:\zorvi' >/dev/null 2>&1; code=$?
  [ "$code" = 251 ] || fail "the silent installation onto the full drive ended with $code"
  setup_log_has "_checkFreeSpace, the drive of R:" ||
    fail "the free-space refusal is not logged: $(iconv -f UTF-16LE -t UTF-8 "$log" | tail -3)"
  [ -z "$(ls -A "$drive_dir")" ] || fail "something was written to the full drive: $(ls -A "$drive_dir")"
  ;;
other-files)
  # RootPath names a folder of the user's own: the wizard asks before it installs there, Cancel
  # stays on the first page, Continue installs and keeps the user's files.
  mine="$prefix/drive_c/Mine/Zorvi"
  mkdir -p "$mine/docs"
  echo "the user's notes" >"$mine/notes.txt"
  echo "the user's document" >"$mine/docs/mine.txt"
  before=$(cd "$mine" && find . -type f -exec sha256sum {} + | sort)
  wine reg add 'HKCU\Software\tenvale\zorvi' /v RootPath /t REG_SZ /d 'C:\Mine\Zorvi' /f >/dev/null 2>&1
  setup_start; setup_pid=$last_pid
  wizard
  for answer in cancel continue; do
    click $((X + m + 270)) $((Y + m + 148))
    expected=1; [ $answer = continue ] && expected=2
    wait_nth_prompt "other-files-prompt-$answer" 3 $expected
    no_prompt "other-files-prompt-$answer" && fail "no prompt over the wizard"
    if [ $answer = cancel ]; then
      prompt_cancel
      for _ in $(seq 20); do no_prompt "other-files-after-cancel" && break; sleep 0.25; done
      find_window 538 342 1 >/dev/null || fail "Cancel left the first page"
      setup_log_has "aync decompress" && fail "the extraction started after Cancel"
    else
      prompt_ok
    fi
  done
  wid=$(find_window 538 453 60) || fail "the finish page did not come after Continue"
  window_at "$wid"
  finish_with_unticked runZorvi pelio autoRun favor
  [ -f "$mine/Zorvi.exe" ] || fail "the client is not in the folder"
  after=$(cd "$mine" && find . -type f -exec sha256sum {} + | sort)
  for file in notes.txt docs/mine.txt; do
    grep -F "$(cd "$mine" && sha256sum "./$file")" <<<"$after" >/dev/null || fail "the user's $file changed"
    grep -F "./$file" <<<"$before" >/dev/null || fail "the fixture lacks $file"
  done
  setup_log_has "holds files but no installation" || fail "the log does not say the folder held other files"
  ;;
client-continue | client-cancel)
  mkdir -p "$install_dir"
  cp "$stubs/Zorvi.exe" "$install_dir/Zorvi.exe"
  wine 'C:\Program Files\tenvale\zorvi\Zorvi.exe' >/dev/null 2>&1 &
  pids+=($!); client_pid=$!
  for _ in $(seq 50); do grep -qP '^start\tZorvi\.exe\t' "$record" 2>/dev/null && break; sleep 0.2; done
  setup_start; setup_pid=$last_pid
  wizard
  click $((X + m + 270)) $((Y + m + 148))
  wait_prompt "$case_name-prompt" "type is 2"
  setup_log_has "ZorviMainWindow::_showPrompt, current page is 1, type is 2" || fail "no prompt type 2"
  no_prompt "$case_name-prompt" && fail "no prompt over the progress page"
  if [ "$case_name" = client-continue ]; then
    prompt_ok
    wid=$(find_window 538 453 60) || fail "no finish page after Continue"
    kill -0 "$client_pid" 2>/dev/null && fail "the running client was not closed"
    [ -f "$install_dir/Uninstall.exe" ] || fail "the installation did not complete"
    window_at "$wid"
    click $((X + m + 263)) $((Y + m + 202))
    setup_wait_exit "$setup_pid"
  else
    prompt_cancel
    setup_wait_exit "$setup_pid"
    [ -e "$install_dir/Uninstall.exe" ] && fail "Cancel still extracted the archive"
    kill -0 "$client_pid" 2>/dev/null || fail "Cancel closed the client"
  fi
  ;;
damaged)
  wine "$probe_exe" damagedcopy "$(winepath -w "$setup_exe")" 'C:\uirecord\ZorviSetup.exe' || fail "no damaged copy"
  setup_exe="$prefix/drive_c/uirecord/ZorviSetup.exe"
  setup_start; setup_pid=$last_pid
  wizard
  click $((X + m + 270)) $((Y + m + 148))
  wait_prompt damaged-notice "MSG_QUIT_SETUP"
  setup_log_has "post message MSG_QUIT_SETUP" || fail "the extraction did not fail"
  no_prompt damaged-notice && fail "no failure notice"
  prompt_cancel  # the notice's OK stands in the Cancel button's place
  setup_wait_exit "$setup_pid"
  [ -e "$install_dir/Zorvi.exe" ] && fail "the damaged archive was extracted"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"

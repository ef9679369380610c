#!/usr/bin/env bash
# The desktop window as a family meets it: a real window on a virtual display
# with a window manager, driven by mouse clicks and drags, checked by what the
# window shows and by the game's log file.
#
#   desktop_window_test.sh TIDEWYN WORK_DIR
#
# Two runs of play. The first in the default 4:3 window with sound: Play, level 3, a
# stroke of paint, the settings row, Sound, a 16:10 resize (stretched), the
# Level item and Home; its disk audio has samples. The second with --mute,
# --letterbox and a window larger than the screen: the window is shrunk with its
# title bar on screen, the same road with the clicks landing through the bars,
# and its disk audio is silent until Sound is switched back on. The first run
# also paints once more with the window given back its focus by that very
# press, answers the exit dialog with Enter (which must not leave), and saves
# an F12 screenshot into the data folder, and shows its still page again where
# another window covered it. Every wait is on
# a log line or on the window's picture, with a deadline; none is a fixed sleep.
# A third run is ended by SIGTERM, as a session's logout or a terminal's kill
# ends it: the frame loop stops, the window closes and the exit code is 143;
# a fourth the same while its exit dialog is open.
# Exit 77 (skipped) when the display tools are missing.
set -euo pipefail

exe=$1
work=$2
for tool in Xvfb openbox xdotool xprop xmessage import convert cmp; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps)"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
cd "$work"

pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f run/data/tidewyn.log ] && tail -n 25 run/data/tidewyn.log >&2
  exit 1
}

# A loaded two-core machine is slow to start llvmpipe: deadlines are generous.
deadline() { echo $((SECONDS + $1)); }

# --- the display -------------------------------------------------------------
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
xvfb=$!
pids+=("$xvfb")
until=$(deadline 30)
until [ -s display.txt ]; do
  [ $SECONDS -lt "$until" ] || fail "Xvfb did not start"
  sleep 0.1
done
export DISPLAY=":$(cat display.txt)"
openbox >openbox.log 2>&1 &
wm=$!
pids+=("$wm")
until=$(deadline 30)
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  if [ $SECONDS -ge "$until" ]; then
    alive=no
    kill -0 "$xvfb" 2>/dev/null && alive=yes
    fail "the window manager did not start on $DISPLAY (Xvfb running: $alive; Xvfb said: $(tr '\n' ' ' <xvfb.log); openbox said: $(tail -n 3 openbox.log | tr '\n' ' '))"
  fi
  # One that found the display not yet taking clients has given up: again.
  if ! kill -0 "$wm" 2>/dev/null; then
    openbox >>openbox.log 2>&1 &
    wm=$!
    pids+=("$wm")
  fi
  sleep 0.2
done

# --- helpers -----------------------------------------------------------------
log() { cat run/data/tidewyn.log 2>/dev/null || true; }

wait_log() {  # PATTERN [SECONDS]
  local until
  until=$(deadline "${2:-30}")
  until log | grep -q -- "$1"; do
    [ $SECONDS -lt "$until" ] || fail "no log line '$1'"
    sleep 0.1
  done
}

# Window pixels of a point of the game's 1024x768 picture: stretched to the
# window, or with --letterbox scaled evenly and centred between bars.
to_window() {  # X Y -> "x y"
  local w h
  read -r w h < <(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  awk -v x="$1" -v y="$2" -v w="$w" -v h="$h" -v lb="$letterbox" 'BEGIN {
    if (lb) { s = w / 1024 < h / 768 ? w / 1024 : h / 768; ox = (w - 1024 * s) / 2; oy = (h - 768 * s) / 2;
              printf "%d %d\n", ox + x * s, oy + y * s }
    else    { printf "%d %d\n", x * w / 1024, y * h / 768 } }'
}

click() {  # X Y in picture pixels
  local p
  p=$(to_window "$1" "$2")
  # shellcheck disable=SC2086
  xdotool mousemove --window "$win" $p click 1
}

# Clicks until the scene comes and takes input (a button may still be in its
# intro; a fade takes no touches). The Nth time the scene comes, for N > 1.
click_until_scene() {  # X Y SCENE [N]
  local n=${4:-1} until
  until=$(deadline 40)
  while [ "$(log | grep -c "running scene $3\$")" -lt "$n" ]; do
    [ $SECONDS -lt "$until" ] || fail "clicking $1,$2 never led to $3"
    click "$1" "$2"
    local again=$((SECONDS + 3))
    while [ $SECONDS -lt $again ] && [ "$(log | grep -c "running scene $3\$")" -lt "$n" ]; do sleep 0.1; done
  done
  until [ "$(log | grep -c "host: $3 takes input")" -ge "$n" ]; do
    [ $SECONDS -lt "$until" ] || fail "$3 never took input"
    sleep 0.1
  done
}

shot() { import -window "$win" "$1.png"; }

# "r g b" of a window pixel of a screenshot.
pixel() {  # FILE X Y
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]\n" info:
}

is_black() { read -r r g b < <(pixel "$@"); [ "$r" -le 8 ] && [ "$g" -le 8 ] && [ "$b" -le 8 ]; }
is_red() { read -r r g b < <(pixel "$@"); [ "$r" -ge 150 ] && [ "$g" -le 90 ] && [ "$b" -le 90 ]; }

# Mean difference (0..1) of a square of two screenshots around a window point.
difference() {  # A B X Y
  convert "$1" "$2" -compose difference -composite -crop "60x60+$(($3 - 30))+$(($4 - 30))" \
    -colorspace gray -format '%[fx:mean]\n' info:
}
differs() { awk -v d="$(difference "$@")" 'BEGIN { exit !(d > 0.01) }'; }
holds_still() { awk -v d="$(difference "$@")" 'BEGIN { exit !(d < 0.003) }'; }

# Waits until the window's picture around a point has changed from BEFORE and
# holds still (an animation over), keeping the last picture as AFTER.
wait_changed() {  # BEFORE AFTER X Y WHAT
  local until
  until=$(deadline 20)
  while :; do
    shot "$2.a"
    sleep 0.3
    shot "$2"
    if differs "$1.png" "$2.png" "$3" "$4" && holds_still "$2.a.png" "$2.png" "$3" "$4"; then return 0; fi
    [ $SECONDS -lt "$until" ] || fail "$5: the window did not change at $3,$4"
  done
}

# True when the first N bytes of the disk audio are all zero.
silent_until() { cmp -s -n "$1" run/audio.raw /dev/zero; }

# --- one run -----------------------------------------------------------------
run_game() {  # NAME ARGS...
  local name=$1
  shift
  rm -rf run
  mkdir -p run
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/run/audio.raw" \
    "$exe" --data-dir run/data --shots run/shots "$@" >run/terminal.txt 2>&1 &
  game=$!
  pids+=("$game")
  wait_log "host: Main_Screen takes input" 60
  win=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tidewyn Vaskel Checkup$' | head -n 1 || true)
  [ -n "$win" ] || fail "$name: no window"
  # The window manager's frame is there once the window is managed.
  until=$(deadline 20)
  until xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; do
    [ $SECONDS -lt "$until" ] || fail "$name: the window manager never framed the window"
    sleep 0.1
  done
}

end_game() {  # NAME
  # As a player closes it: the window manager's Close (Alt+F4). On a loaded
  # machine the window can miss being made active (activation waits on the
  # window manager, for good), so each try has a time limit and the keys are
  # sent again until the game says it closed its window.
  local code=0 tries=0 until
  until=$(deadline 90)
  until log | grep -q "host: window closed after"; do
    [ $SECONDS -lt "$until" ] || fail "$1: Alt+F4 never closed the window"
    tries=$((tries + 1))
    [ "$tries" -eq 1 ] || echo "$1: Alt+F4 again (try $tries)"
    timeout 10 xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4 || true
    local again=$((SECONDS + 5))
    while [ $SECONDS -lt $again ] && ! log | grep -q "host: window closed after"; do sleep 0.1; done
  done
  wait "$game" || code=$?
  [ "$code" -eq 0 ] || fail "$1: the game exited with $code"
  # The libraries' own lines (SDL's disk driver notice, ALSA) come as warnings of the log's.
  if grep -v -E '^(library: |tidewyn: screenshot saved as )' run/terminal.txt | grep -q .; then
    cat run/terminal.txt >&2
    fail "$1: the terminal got more than warnings"
  fi
  mkdir -p "$work/$1"
  cp -r run/. "$work/$1/"
  cp ./*.png "$work/$1/" 2>/dev/null || true
  rm -f ./*.png
}

# The game sent SIGTERM ends with 128 + 15 and says why.
ended_by_sigterm() {  # NAME
  local code=0
  wait "$game" || code=$?
  [ "$code" -eq 143 ] || fail "$1: SIGTERM ended the game with $code, not 128 + 15"
  log | grep -q "host: stopped by signal 15" || fail "$1: no line for the signal"
}

# A stroke across the blank bottom of the page at design height Y, from x 300
# to 700, one move a frame or so.
stroke() {  # Y
  local p x
  p=$(to_window 300 "$1")
  # shellcheck disable=SC2086
  xdotool mousemove --window "$win" $p mousedown 1
  for x in $(seq 310 10 700); do
    p=$(to_window "$x" "$1")
    # shellcheck disable=SC2086
    xdotool mousemove --window "$win" $p
  done
  xdotool mouseup 1
}

# Waits until the window shows red under that stroke (screenshot SHOT.png).
wait_painted() {  # Y SHOT FAILURE
  local until px py qx qy
  until=$(deadline 20)
  while :; do
    shot "$2"
    read -r px py < <(to_window 450 "$1")
    read -r qx qy < <(to_window 650 "$1")
    if is_red "$2.png" "$px" "$py" && is_red "$2.png" "$qx" "$qy"; then break; fi
    [ $SECONDS -lt "$until" ] || fail "$3"
  done
}

# The road both runs take, from the title to the settings row's Sound item.
play_to_sound() {  # NAME
  click_until_scene 684 430 Level_Screen
  click_until_scene 512 550 Playarea
  stroke 590
  wait_painted 590 painted "$1: no paint under the stroke"
  # The Setting button opens the row; the Sound item hops out.
  read -r sx sy < <(to_window 190 74)
  click 40 74
  wait_changed painted row_open "$sx" "$sy" "$1: the settings row"
}

press_sound() {  # NAME
  click 190 74
  wait_changed row_open sound_pressed "$sx" "$sy" "$1: the Sound item"
}

resize_wide() {  # NAME
  xdotool windowsize "$win" 1280 800
  wait_log "host: window 1280x800"
  local until
  until=$(deadline 20)
  while :; do
    shot wide
    local w h
    read -r w h < <(convert wide.png -format '%w %h\n' info:)
    if [ "$w" -eq 1280 ] && [ "$h" -eq 800 ]; then
      if [ "$letterbox" -eq 1 ]; then
        is_black wide.png 20 400 && is_black wide.png 1260 400 && ! is_black wide.png 640 400 && break
      else
        ! is_black wide.png 3 400 && ! is_black wide.png 1276 400 && break
      fi
    fi
    [ $SECONDS -lt "$until" ] || fail "$1: the 16:10 window does not show what it should"
  done
}

back_home() {  # NAME
  # The row's Level item (it hops to x 45 of the squeezed layer), then Home.
  click_until_scene 115 74 Level_Screen 2
  click_until_scene 90 68 Main_Screen 2
}

# Another window takes the focus (the game goes to the background); the press
# that starts a stroke on the page gives it back and must paint as well.
paint_after_focus_back() {  # NAME
  xmessage -geometry +1300+900 "another window" >xmessage.log 2>&1 &
  local other=$! o="" until
  pids+=("$other")
  until=$(deadline 20)
  while :; do
    [ -n "$o" ] || o=$(xdotool search --onlyvisible --classname "^xmessage$" 2>/dev/null | head -n 1 || true)
    [ -n "$o" ] && timeout 5 xdotool windowactivate --sync "$o" >/dev/null 2>&1 || true
    [ -n "$o" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$o" ] && break
    [ $SECONDS -lt "$until" ] || fail "$1: the other window never took the focus"
    sleep 0.2
  done
  stroke 670
  kill "$other" 2>/dev/null || true
  wait_painted 670 refocused "$1: the press that gave the window its focus back painted nothing"
}

# The still page drawn once is shown again where another window covered it
# and went: nothing changes in the game, so only the uncovering redraws it.
uncover_still_page() {  # NAME
  local x y px py until o=""
  read -r px py < <(to_window 512 600)
  read -r x y < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    END {print x, y}')
  shot covered_before
  xmessage -geometry "300x120+$((x + px - 150))+$((y + py - 60))" "over the page" >xmessage.log 2>&1 &
  local other=$!
  pids+=("$other")
  until=$(deadline 20)
  until [ -n "$o" ]; do
    [ $SECONDS -lt "$until" ] || fail "$1: the covering window never showed"
    o=$(xdotool search --onlyvisible --classname "^xmessage$" 2>/dev/null | head -n 1 || true)
    sleep 0.1
  done
  shoot_until covered differs "$px" "$py" "$1: the covering window is not over the page"
  kill "$other" 2>/dev/null || true
  shoot_until uncovered holds_still "$px" "$py" "$1: the page was not shown again where the other window was"
}

# Shoots SHOT until TEST (differs or holds_still) holds between it and
# covered_before around a window point.
shoot_until() {  # SHOT TEST X Y FAILURE
  local until
  until=$(deadline 20)
  while :; do
    shot "$1"
    "$2" covered_before.png "$1.png" "$3" "$4" && return 0
    [ $SECONDS -lt "$until" ] || fail "$5"
    sleep 0.2
  done
}

# The back key at the title: the exit dialog, found as $dialog.
open_exit_dialog() {  # NAME
  timeout 10 xdotool windowactivate --sync "$win" key Escape || true
  # The dialog (transient for the game's window) takes the focus. Its name is
  # UTF-8 only, which xdotool's search by name does not read.
  local until a
  dialog=""
  until=$(deadline 20)
  while [ -z "$dialog" ]; do
    [ $SECONDS -lt "$until" ] || fail "$1: the back key at the title showed no exit dialog"
    sleep 0.2
    a=$(xdotool getactivewindow 2>/dev/null || true)
    [ -n "$a" ] && [ "$a" != "$win" ] &&
      xprop -id "$a" WM_TRANSIENT_FOR 2>/dev/null | grep -q -i "$(printf '0x%x' "$win")\$" && dialog=$a
  done
}

# At the title the back key asks whether to leave; Enter, as a child's stray
# key press, answers no and the game goes on.
enter_keeps_the_game() {  # NAME
  local until
  open_exit_dialog "$1"
  timeout 10 xdotool key Return || true
  until=$(deadline 20)
  while xwininfo -id "$dialog" >/dev/null 2>&1; do
    [ $SECONDS -lt "$until" ] || fail "$1: Enter did not close the exit dialog"
    sleep 0.2
  done
  kill -0 "$game" 2>/dev/null || fail "$1: Enter in the exit dialog ended the game"
  if log | grep -q "leaving on the player's request"; then fail "$1: Enter in the exit dialog meant yes"; fi
}

# F12: a picture of the window in the data folder, and the terminal says where.
f12_screenshot() {  # NAME
  timeout 10 xdotool windowactivate --sync "$win" key F12 || true
  local until
  until=$(deadline 20)
  until grep -q "^tidewyn: screenshot saved as $work/run/data/shot1.png\$" run/terminal.txt; do
    [ $SECONDS -lt "$until" ] || fail "$1: F12 did not say where its screenshot went"
    sleep 0.2
  done
  [ "$(convert run/data/shot1.png -format '%w %h' info:)" = "1280 800" ] || fail "$1: the F12 screenshot is not the window's picture"
}

# --- run 1: a 4:3 window with sound, stretched when made wide -----------------
letterbox=0
run_game sound
xprop -id "$win" WM_NORMAL_HINTS | grep -q 'minimum size: 320 by 240' || fail "no minimum window size"
xprop -id "$win" _NET_WM_ICON | grep -q 'Icon (' || fail "no window icon"
play_to_sound sound
paint_after_focus_back sound
uncover_still_page sound
press_sound sound
resize_wide sound
back_home sound
enter_keeps_the_game sound
f12_screenshot sound
[ -s run/audio.raw ] && ! silent_until "$(stat -c %s run/audio.raw)" || fail "sound: the game made no sound"
end_game sound

# --- run 2: muted, letterboxed, asked larger than the screen -------------------
letterbox=1
run_game muted --mute --letterbox --window 3000x2250
read -r cx cy cw ch < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
  /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
top=$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= *//' | awk -F', *' '{print $3}')
[ "$cw" -le 1600 ] && [ "$ch" -le 1000 ] || fail "the large window was not shrunk (${cw}x$ch)"
[ $((cy - top)) -ge 0 ] || fail "the title bar is off the screen (client at y $cy, title bar $top high)"
[ $((cx + cw)) -le 1600 ] && [ $((cy + ch)) -le 1000 ] || fail "the window runs off the screen"
play_to_sound muted
before=$(stat -c %s run/audio.raw)
[ "$before" -gt 100000 ] || fail "muted: too little audio written to judge ($before bytes)"
silent_until "$before" || fail "muted: sound before the Sound item was pressed"
press_sound muted
resize_wide muted
back_home muted
# The Level item's button sound, with effects switched back on.
until=$(deadline 20)
until ! silent_until "$(stat -c %s run/audio.raw)"; do
  [ $SECONDS -lt "$until" ] || fail "muted: the Sound item did not turn sound back on"
  sleep 0.2
done
end_game muted

# --- run 3: SIGTERM ends the game cleanly ---------------------------------------
run_game signalled --mute
kill -TERM "$game"
ended_by_sigterm signalled
log | grep -q "host: window closed after" || fail "signalled: the game did not close its window"

# --- run 4: SIGTERM while the exit dialog waits for its answer -------------------
# (it waited until someone answered the dialog)
run_game dialog --mute
open_exit_dialog dialog
kill -TERM "$game"
until=$(deadline 10)
while kill -0 "$game" 2>/dev/null; do
  [ $SECONDS -lt "$until" ] || fail "dialog: SIGTERM did not end the game while its exit dialog was open"
  sleep 0.1
done
ended_by_sigterm dialog
! xwininfo -id "$dialog" >/dev/null 2>&1 || fail "dialog: the exit dialog stayed on the screen"

echo "desktop window: 4 passed, 0 failed"

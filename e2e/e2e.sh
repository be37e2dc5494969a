#!/usr/bin/env bash
# One end-to-end case: the built game in an X server of its own, played with
# xdotool as a player would, checked by window titles, geometry and pixels.
#
# Usage: e2e.sh CASE BROMBI SOURCE_DIR PROBE ARTIFACT_DIR
#   CASE: intro_key start_flow disclaimer_fuggo whole_game side_windows farewell
# A failed case leaves its screenshots and the game's output in
# ARTIFACT_DIR/CASE. With BROMBI_E2E_SCREENS set to a folder, every window
# the case meets is saved there as a PNG.
set -euo pipefail
export LC_ALL=C

if [ $# -ne 5 ]; then
  echo "usage: $0 CASE BROMBI SOURCE_DIR PROBE ARTIFACT_DIR" >&2
  exit 2
fi
case_name=$1 brombi=$2 source_dir=$3 probe=$4 artifacts=$5/$1
creature=$source_dir/assets/creature.bmp
screens=${BROMBI_E2E_SCREENS:-}

for tool in Xvfb xdotool xwininfo xprop import; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing (scripts/deps.sh test installs it)" >&2
    exit 1
  fi
done

rm -rf "$artifacts" # the last failure's, if any
work=$(mktemp -d "${TMPDIR:-/tmp}/brombi-e2e.XXXXXX")
xvfb_pid="" wm_pid="" game_pid="" game_status="" failed=1 last_shot=""
# Windows met on the way, each "id x y w h" (see await).
intro="" disclaimer="" board="" countdown=""

# ---------------------------------------------------------------- plumbing

# now: milliseconds on a clock that only goes forward (the wall clock may
# jump), to a hundredth of a second.
now() {
  local up _
  read -r up _ </proc/uptime
  echo $(( 10#${up/./} * 10 ))
}
started=$(now)
step() { printf '[%6.2f s] %s\n' "$(( $(now) - started ))e-3" "$*"; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

stop() { # pid: end a process this script started, and reap it
  local pid=$1
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  if [ "$failed" = 1 ] && [ -n "${DISPLAY:-}" ] && [ -n "$xvfb_pid" ]; then
    mkdir -p "$artifacts"
    import -silent -window root -depth 8 "ppm:$work/at-failure.ppm" 2>/dev/null || true
    windows >"$artifacts/windows.txt" 2>/dev/null || true
  fi
  stop "$game_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  if [ "$failed" = 1 ]; then
    mkdir -p "$artifacts"
    for f in "$work"/*.ppm; do
      if [ -e "$f" ]; then "$probe" png "$f" "$artifacts/$(basename "${f%.ppm}").png" 2>/dev/null || true; fi
    done
    for f in "$work"/*.log; do [ -e "$f" ] && cp "$f" "$artifacts/"; done
    echo "artefacts of the failed case: $artifacts" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# until SECONDS WHAT COMMAND...: poll COMMAND until it succeeds, or fail
# saying that WHAT did not happen in time.
until_ok() {
  local limit=$(( $(now) + $1 * 1000 )) what=$2
  shift 2
  until "$@"; do
    [ "$(now)" -lt "$limit" ] || fail "$what"
    sleep 0.05
  done
}

start_x() {
  rm -rf "${work:?}/display"
  # -wr: a white root, so nothing of the background passes for a black or
  # coloured window.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -wr -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  until_ok 15 "the X server did not start" grep -qsx '[0-9]\+' "$work/display"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  unset WAYLAND_DISPLAY
  step "X server on $DISPLAY"
}

start_wm() {
  mkdir -p "$work/config" "$work/cache"
  XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  until_ok 15 "openbox did not take the screen" wm_ready
  step "openbox running"
}
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_game() {
  mkdir -p "$work/run" && chmod 700 "$work/run"
  env -u QT_QPA_PLATFORMTHEME -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI \
    -u QT_ENABLE_HIGHDPI_SCALING -u QT_STYLE_OVERRIDE \
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run" "$brombi" >"$work/game.log" 2>&1 &
  game_pid=$!
  step "game started, pid $game_pid"
}

game_running() {
  [ -e "/proc/$game_pid" ] && [ "$(awk '{print $3}' "/proc/$game_pid/stat" 2>/dev/null)" != Z ]
}

# wait_exit SECONDS: the game ends within SECONDS, showing no farewell
# message meanwhile; sets game_status.
wait_exit() {
  local limit=$(( $(now) + $1 * 1000 ))
  while game_running; do
    [ "$(now)" -lt "$limit" ] || fail "the game did not end within $1 s"
    if [ -n "$(window_titled Uscita)" ]; then
      fail "a farewell message showed"
    fi
    sleep 0.05
  done
  game_status=0
  wait "$game_pid" || game_status=$?
  game_pid=""
  step "game ended with status $game_status"
}

# ------------------------------------------------------------------ windows

# windows: one line per visible window of the game: id x y width height
# title. Geometry is the client area's, in screen pixels.
windows() {
  local w geo
  for w in $(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null); do
    geo=$(xwininfo -id "$w" 2>/dev/null | awk '
      /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
      /^  Width:/ {w = $NF} /^  Height:/ {h = $NF} /Map State: IsViewable/ {v = 1}
      END {if (v && h != "") print x, y, w, h}') || continue
    [ -n "$geo" ] && echo "$w $geo $(xdotool getwindowname "$w" 2>/dev/null)"
  done
  return 0
}

# window_titled TITLE, window_sized W H: prints "id x y w h" of the first
# visible game window with that title or client size.
window_titled() { windows | awk -v t="$1" '{id=$1; g=$2" "$3" "$4" "$5; $1=$2=$3=$4=$5=""; sub(/^ +/, ""); if ($0 == t) {print id, g; exit}}'; }
window_sized() { windows | awk -v w="$1" -v h="$2" '$4 == w && $5 == h {print $1, $2, $3, $4, $5; exit}'; }
window_count() { windows | wc -l; }

# await VAR SECONDS WHAT FINDER ARGS...: wait for a window, put "id x y w h"
# into VAR.
await() {
  local var=$1 seconds=$2 what=$3 found="" limit
  shift 3
  limit=$(( $(now) + seconds * 1000 ))
  until found=$("$@") && [ -n "$found" ]; do
    [ "$(now)" -lt "$limit" ] || fail "no $what within $seconds s"
    game_running || fail "the game ended while waiting for $what"
    sleep 0.05
  done
  printf -v "$var" '%s' "$found"
  step "$what: $found"
}

is_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# expect_at "id x y w h" X Y W H WHAT: the window's client area is there,
# give or take TOLERANCE pixels of position (default 0).
expect_at() {
  local id x y w h
  read -r id x y w h <<<"$1"
  local ex=$2 ey=$3 ew=$4 eh=$5 what=$6 tol=${7:-0}
  [ "$w" = "$ew" ] || fail "$what is ${w}x$h, not ${ew}x$eh"
  [ "$h" = "$eh" ] || fail "$what is ${w}x$h, not ${ew}x$eh"
  (( x >= ex - tol && x <= ex + tol && y >= ey - tol && y <= ey + tol )) \
    || fail "$what is at $x,$y, not $ex,$ey"
}

# ------------------------------------------------------------------- pixels

# shot NAME: dumps the screen to $work/NAME.ppm. (xwd shows Qt's tool
# windows black under Xvfb; import reads the screen as it is.)
shot() {
  last_shot=$work/$1.ppm
  import -silent -window root -depth 8 "ppm:$last_shot" || fail "import could not dump the screen"
}

# settle "id x y w h": dumps the screen until the window has been painted
# (not all black) and looks the same in two dumps in a row.
settle() {
  local id x y w h before="" now_hash limit=$(( $(now) + 5000 ))
  read -r id x y w h <<<"$1"
  while :; do
    shot settle
    now_hash=$("$probe" hash "$last_shot" "$x" "$y" "$w" "$h")
    if [ "$now_hash" = "$before" ] && [ "$("$probe" share "$last_shot" "$x" "$y" "$w" "$h" 000000 0)" -lt 100 ]; then
      return 0
    fi
    [ "$(now)" -lt "$limit" ] || fail "window $id was not painted within 5 s"
    before=$now_hash
    sleep 0.05
  done
}

# share "id x y w h" RRGGBB: percent of the window's pixels of that colour
share() {
  local id x y w h
  read -r id x y w h <<<"$1"
  "$probe" share "$last_shot" "$x" "$y" "$w" "$h" "$2" 12
}

# save_screen NAME "id x y w h": keep the window, with its frame if it has
# one, from the last dump in the screens folder.
save_screen() {
  [ -n "$screens" ] || return 0
  local id x y w h l=0 r=0 t=0 b=0 extents
  read -r id x y w h <<<"$2"
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
  [ -n "$extents" ] && read -r l r t b <<<"$extents"
  mkdir -p "$screens"
  "$probe" png "$last_shot" "$screens/$1.png" $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

# board "id x y w h": reads the board in the last dump into clock, score,
# targets, level, message (label fingerprints) and up (creatures up,
# comma-separated, or "-").
board() {
  local id x y w h
  read -r id x y w h <<<"$1"
  read -r clock score targets level message up < <("$probe" board "$last_shot" "$creature" "$x" "$y") \
    || fail "the probe could not read the board"
}

# click "id x y w h" "DX DY": a left click at DX, DY of the window's client area
click() {
  local id x y w h dx dy
  read -r id x y w h <<<"$1"
  read -r dx dy <<<"$2"
  xdotool mousemove --sync $((x + dx)) $((y + dy)) click 1
}

key() { # key WINDOW KEYS...: the window has the focus, then the keys go in
  local id=${1%% *}
  shift
  until_ok 5 "window $id did not get the keyboard focus" has_focus "$id"
  xdotool key --clearmodifiers "$@"
}

# -------------------------------------------------------------- the road

# The start most cases share: the intro, then the disclaimer. Sets intro
# and disclaimer.
to_disclaimer() {
  start_game
  await intro 15 "intro window" window_sized 559 338
  await disclaimer 10 "disclaimer window" window_sized 578 349
}

# The idle board after Alt+A. Sets board.
to_board() {
  to_disclaimer
  key "$disclaimer" alt+a
  await board 5 "board" window_titled "Annienta i brombi assatanati"
  until_ok 3 "the disclaimer stayed after Alt+A" is_gone "${disclaimer%% *}"
}

# Board buttons, at the middle of each on the client area.
INSTRUCTIONS="236 24" ABOUT="388 24" EXIT="536 24"

# ------------------------------------------------------------------ cases

case_intro_key() {
  start_x
  start_game
  await intro 15 "intro window" window_sized 559 338
  key "$intro" x
  # The game must end on the key, long before the disclaimer's time.
  local limit=$(( $(now) + 3000 ))
  while game_running; do
    [ "$(now)" -lt "$limit" ] || fail "the game did not end within 3 s of the key"
    [ "$(window_count)" -le 1 ] || fail "another window showed after the key: $(windows)"
    [ -z "$(window_sized 578 349)" ] || fail "the disclaimer showed"
    sleep 0.05
  done
  wait_exit 1
  [ "$game_status" = 0 ] || fail "exit status $game_status"
}

case_start_flow() {
  start_x
  start_game
  await intro 15 "intro window" window_sized 559 338
  intro_seen=$(now)
  expect_at "$intro" 315 275 559 338 "the intro"
  settle "$intro"
  local black
  black=$(share "$intro" 000000)
  step "intro: ${black}% black"
  [ "$black" -ge 60 ] || fail "the intro is only ${black}% black"
  save_screen intro "$intro"

  await disclaimer 10 "disclaimer window" window_sized 578 349
  local waited=$(( $(now) - intro_seen ))
  step "disclaimer after ${waited} ms"
  (( waited >= 2900 && waited <= 5500 )) || fail "the disclaimer came after $waited ms, not 3500"
  until_ok 2 "the intro stayed with the disclaimer" is_gone "${intro%% *}"
  # Centred on the 1280x1024 screen.
  expect_at "$disclaimer" 351 337 578 349 "the disclaimer" 1
  settle "$disclaimer"
  local red
  red=$(share "$disclaimer" ff0000)
  step "disclaimer: ${red}% red"
  [ "$red" -ge 40 ] || fail "the disclaimer is only ${red}% red"
  save_screen disclaimer "$disclaimer"
  [ "$(window_count)" = 1 ] || fail "more than the disclaimer shows: $(windows)"

  key "$disclaimer" alt+a
  await board 5 "board" window_titled "Annienta i brombi assatanati"
  until_ok 3 "the disclaimer stayed after Alt+A" is_gone "${disclaimer%% *}"
  expect_at "$board" 219 159 748 670 "the board"
  [ "$(window_count)" = 1 ] || fail "more than the board shows: $(windows)"

  # Idle: nothing comes up and the clock stands still.
  settle "$board"
  board "$board"
  local clock0=$clock
  [ "$up" = - ] || fail "creatures $up are up on the idle board"
  save_screen board-idle "$board"
  sleep 1.5
  shot idle-2
  board "$board"
  [ "$up" = - ] || fail "creatures $up came up on the idle board"
  [ "$clock" = "$clock0" ] || fail "the clock of the idle board moved"

  # The board opens with the focus on NUOVO GIOVO: Enter starts a game.
  key "$board" Return
  await countdown 3 "countdown after Enter" window_sized 320 262
  until_ok 2 "the board stayed with the countdown" is_gone "${board%% *}"
  await board 8 "armed board" window_titled "Annienta i brombi assatanati"
  click "$board" "$EXIT"
  wait_exit 3
  [ "$game_status" = 0 ] || fail "exit status $game_status"
}

case_disclaimer_fuggo() {
  start_x
  to_disclaimer
  key "$disclaimer" alt+f
  wait_exit 3
  [ "$game_status" = 0 ] || fail "exit status $game_status"
}

case_whole_game() {
  start_x
  to_board
  settle "$board"
  board "$board"
  local clock60=$clock score0=$score targets0=$targets level1=$level message0=$message

  key "$board" alt+n
  await countdown 5 "countdown window" window_sized 320 262
  local countdown_seen
  countdown_seen=$(now)
  expect_at "$countdown" 435 370 320 262 "the countdown"
  until_ok 2 "the board stayed with the countdown" is_gone "${board%% *}"
  # Light orange, and the number grows every 100 ms: its pixels keep
  # changing.
  local id x y w h n seen_screen=0 orange=0
  read -r id x y w h <<<"$countdown"
  declare -A numbers_seen=()
  while game_running && ! is_gone "$id"; do
    shot countdown
    n=$("$probe" hash "$last_shot" $((x + 24)) $((y + 64)) 273 193 2>/dev/null) || break
    numbers_seen[$n]=1
    n=$(share "$countdown" ffc080)
    (( n <= orange )) || orange=$n
    if [ "$seen_screen" = 0 ] && (( $(now) - countdown_seen > 2000 )); then
      save_screen countdown "$countdown"
      seen_screen=1
    fi
    (( $(now) - countdown_seen < 10000 )) || fail "the countdown is still there after 10 s"
  done
  step "countdown: up to ${orange}% light orange, ${#numbers_seen[@]} different pictures"
  [ "$orange" -ge 40 ] || fail "the countdown is only ${orange}% light orange"
  [ "${#numbers_seen[@]}" -ge 5 ] || fail "the countdown's number changed only ${#numbers_seen[@]} times"

  await board 3 "armed board" window_titled "Annienta i brombi assatanati"
  local play_start waited
  play_start=$(now)
  waited=$(( play_start - countdown_seen ))
  step "board back after $waited ms"
  # The count is 45 ticks of 100 ms, which a busy machine may deliver late.
  (( waited >= 4000 && waited <= 7000 )) || fail "the board came back after $waited ms, not 4500"
  expect_at "$board" 219 159 748 670 "the armed board"
  is_gone "${countdown%% *}" || fail "the countdown stayed with the board"

  # Play: find the creatures by their pixels and hit them until the level
  # goes up, watching the clock count all along.
  clock_history=()
  look
  [ "$clock" = "$clock60" ] || fail "the clock does not start at 60"
  [ "$score" = "$score0" ] || fail "the score does not start at 0"
  [ "$level" = "$level1" ] || fail "the level does not start at 1"
  local hits=0 misses=0 saved_play=0 i before ticks_before limit
  while [ "$hits" -lt 10 ]; do
    (( $(now) - play_start < 40000 )) || fail "after 40 s of play only $hits hits ($misses misses)"
    look
    [ "$up" != - ] || continue
    if [ "$saved_play" = 0 ]; then
      save_screen board-play "$board"
      saved_play=1
    fi
    for i in ${up//,/ }; do
      before=$score ticks_before=${#clock_history[@]}
      click "$board" "$(box_centre "$i")"
      # The hit shows in the score, and the creature goes down.
      limit=$(( $(now) + 1500 ))
      until look; [ "$score" != "$before" ] || [ "$(now)" -ge "$limit" ]; do :; done
      if [ "$score" = "$before" ]; then
        misses=$((misses + 1))
        step "no score for creature $i"
        continue
      fi
      [[ ",$up," != *",$i,"* ]] || fail "creature $i is still up after its hit"
      [ "$targets" != "$targets0" ] || fail "the creatures still to hit did not change"
      hits=$((hits + 1))
      step "hit $hits on creature $i"
      [ "$hits" -lt 10 ] || break
      [ "$level" = "$level1" ] || fail "the level changed after $hits hits"
    done
  done
  # A click can come too late for a creature on a busy machine, but not
  # for most.
  (( misses <= hits )) || fail "$misses clicks on creatures scored nothing"

  # The tenth hit passes the level: the level and its message change, and
  # the clock starts again from 60, so one of its next two ticks (one may
  # have come between the last look and the hit) shows 59.
  local level_up_at
  level_up_at=$(now)
  until_ok 1 "the level and its message did not change on the tenth hit" level_up_shows
  step "level up"
  until_ok 3 "the clock did not tick twice after the level-up" ticked_since $((ticks_before + 2))
  [ "${clock_history[ticks_before]}" = "${clock_history[1]}" ] \
    || [ "${clock_history[ticks_before + 1]}" = "${clock_history[1]}" ] \
    || fail "the clock did not show 59 again after the level-up"
  step "the clock showed 59 again after the level-up"

  local played=$(( ($(now) - play_start) / 1000 )) ticks=$(( ${#clock_history[@]} - 1 ))
  step "the clock ticked $ticks times in $played s of play"
  # A busy machine may deliver a tick late, or two between looks.
  (( ticks * 4 >= (played - 1) * 3 )) || fail "the clock ticked only $ticks times in $played s"

  # The level-up message goes away 2.5 s after the level-up.
  until_ok 5 "the level-up message did not go away" message_is "$message0"
  step "level-up message gone after $(( $(now) - level_up_at )) ms"

  click "$board" "$EXIT"
  wait_exit 3
  [ "$game_status" = 0 ] || fail "exit status $game_status"
}

# look: reads the board afresh, adding each new picture of the clock to
# clock_history.
look() {
  shot play
  board "$board"
  local n=${#clock_history[@]}
  if [ "$n" = 0 ] || [ "${clock_history[n - 1]}" != "$clock" ]; then
    clock_history+=("$clock")
  fi
}
ticked_since() { look; [ "${#clock_history[@]}" -gt "$1" ]; }
message_is() { look; [ "$message" = "$1" ]; }
level_up_shows() { look; [ "$level" != "$level1" ] && [ "$message" != "$message0" ]; }

box_centre() {
  local boxes=(80 208 320 208 560 208 192 368 448 368 80 528 320 528 560 528)
  echo $(( boxes[2 * $1] + 31 )) $(( boxes[2 * $1 + 1] + 36 ))
}

case_side_windows() {
  start_x
  to_board
  local instr about
  click "$board" "$INSTRUCTIONS"
  await instr 5 "instructions window" window_titled "Istruzioni per l'uso"
  expect_at "$instr" 220 326 763 265 "the instructions"
  settle "$instr"
  save_screen instructions "$instr"
  click "$board" "$ABOUT"
  await about 5 "about window" window_titled "About brombi"
  expect_at "$about" 447 420 382 237 "the about box"
  settle "$about"
  save_screen about "$about"
  [ "$(window_count)" = 3 ] || fail "not board, instructions and about: $(windows)"

  # Each closes by its own button; the board stays.
  click "$about" "325 187"
  until_ok 3 "OK did not close the about box" is_gone "${about%% *}"
  click "$instr" "640 60"
  until_ok 3 "RITORNA did not close the instructions" is_gone "${instr%% *}"
  [ "$(window_count)" = 1 ] || fail "more than the board is left: $(windows)"
  [ -n "$(window_titled "Annienta i brombi assatanati")" ] || fail "the board went with them"

  # Both open again, then ESCI ends everything at once, with no message.
  click "$board" "$INSTRUCTIONS"
  await instr 5 "instructions window again" window_titled "Istruzioni per l'uso"
  click "$board" "$ABOUT"
  await about 5 "about window again" window_titled "About brombi"
  click "$board" "$EXIT"
  wait_exit 3
  [ "$game_status" = 0 ] || fail "exit status $game_status"
}

case_farewell() {
  start_x
  start_wm
  to_board
  expect_at "$board" 219 159 748 670 "the board under a window manager"
  key "$board" alt+F4
  until_ok 3 "the window manager's close left the board" is_gone "${board%% *}"
  local bye
  await bye 5 "farewell message" window_titled Uscita
  game_running || fail "the game ended before the farewell message"
  [ "$(window_count)" = 1 ] || fail "the farewell message does not stand alone: $(windows)"
  settle "$bye"
  save_screen farewell "$bye"
  key "$bye" Return
  wait_exit 3
  [ "$game_status" = 0 ] || fail "exit status $game_status"
}

# ------------------------------------------------------------------- main

type "case_$case_name" >/dev/null 2>&1 || fail "no case named $case_name"
[ -x "$brombi" ] || fail "no game at $brombi"
[ -x "$probe" ] || fail "no probe at $probe"
[ -r "$creature" ] || fail "no creature picture at $creature"
"case_$case_name"
failed=0
step "passed"

#!/usr/bin/env bash
# One end-to-end case: the built game in an X server of its own, played with
# xdotool as a player would, checked by window titles, geometry and pixels.
#
# Usage: e2e.sh CASE BROMBI SOURCE_DIR PROBE ARTIFACT_DIR
#   CASE: intro_key start_flow disclaimer_fuggo whole_game side_windows
#   farewell intro_ignored_keys unreachable_display, or window_kinds,
#   message_focus or keys_together followed by .none, .openbox, .icewm,
#   .xfwm4 or .metacity for the window manager to run them under
# A failed case leaves its screenshots and the game's output in
# ARTIFACT_DIR/CASE. With BROMBI_E2E_SCREENS set to a folder, every window
# the case meets is saved there as a PNG, and some whole screens too.
#
# A game built with the sanitizers (the build sets BROMBI_E2E_SANITIZED=1)
# starts, draws and ends several times slower than the plain one. There
# every wait for something to come or go, and every upper bound on when it
# came, is STRETCH times as long; lower bounds (nothing comes early) and
# what each check proves are the same. The game's exit after its windows
# have gone gets EXIT_ROOM seconds more there, for the leak check that
# LeakSanitizer makes as the process ends.
#
# Every way a case fails prints one line that starts with "FAIL:".
set -eEuo pipefail
export LC_ALL=C
STRETCH=1 EXIT_ROOM=0
if [ "${BROMBI_E2E_SANITIZED:-}" = 1 ]; then STRETCH=3 EXIT_ROOM=60; fi

if [ $# -ne 5 ]; then
  echo "usage: $0 CASE BROMBI SOURCE_DIR PROBE ARTIFACT_DIR" >&2
  exit 2
fi
case_name=$1 brombi=$2 source_dir=$3 probe=$4 artifacts=$5/$1
creature=$source_dir/assets/creature.bmp
screens=${BROMBI_E2E_SCREENS:-}
# The window manager a case runs under, from its name's suffix.
wm=none
[[ $case_name != *.* ]] || wm=${case_name#*.}
case $wm in none | openbox | icewm | xfwm4 | metacity) ;; *) echo "FAIL: no window manager named $wm" >&2; exit 1 ;; esac

for tool in Xvfb xdotool xwininfo xprop xev stdbuf import; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing (scripts/deps.sh test installs it)" >&2
    exit 1
  fi
done

# The script plays the player, whose eyes and hands do not slow down when
# the machine is busy: where it may, it runs ahead of other work, and
# starts the X server, the window manager and the game back at the
# ordinary priority, where they share the machine with everything else.
# Each of them has a session of its own, as a program started from a
# desktop has: where the kernel shares the CPUs out by session
# (autogroups), they then get their share of the machine each, not a
# part of the share of CTest's session with all the suites it runs.
# (A command word, not a function: started in the background a function
# runs in a subshell of its own, and $! would not be the program.)
usual=0
if renice -n $(( $(nice) - 10 )) -p $$ >/dev/null 2>&1; then usual=10; fi
as_usual=(nice -n "$usual")

rm -rf "$artifacts" # the last failure's, if any
work=$(mktemp -d "${TMPDIR:-/tmp}/brombi-e2e.XXXXXX")
# snooze SECONDS: a pause that starts no process: a read that times out on
# a pipe nobody writes.
mkfifo "$work/idle"
exec {idle_fd}<>"$work/idle"
snooze() { read -r -t "$1" -u "$idle_fd" _ || true; }
xvfb_pid="" wm_pid="" xev_pid="" eyes_pid="" game_pid="" game_status="" failed=1 last_shot=""
# Windows met on the way, each "id x y w h" (see await).
intro="" disclaimer="" board="" countdown=""

# ---------------------------------------------------------------- plumbing

# now_ms: sets NOW to milliseconds on a clock that only goes forward (the
# wall clock may jump), to a hundredth of a second; now prints it. The
# waits call now_ms, which needs no subshell: on a busy machine every
# process the script starts takes time from the game.
now_ms() {
  local up _
  read -r up _ </proc/uptime
  NOW=$(( 10#${up/./} * 10 ))
}
now() { now_ms; echo "$NOW"; }
started=$(now)
step() { printf '[%6.2f s] %s\n' "$(( $(now) - started ))e-3" "$*"; }

# fail WHY: the case fails, saying why. Called in a subshell too, so it
# leaves a mark in the work folder that the failure has been told.
fail() {
  echo "FAIL: $*" >&2
  [ -z "${work:-}" ] || : >"$work/told" 2>/dev/null || true
  exit 1
}

# A command that fails where nothing expects it ends the case under set -e:
# the first such place in the script itself is kept, and said in the case's
# FAIL line if nothing else has been.
stopped_at=""
on_error() { # status line command
  [ "$BASHPID" = $$ ] && [ -z "$stopped_at" ] || return 0
  stopped_at="line $2, '$3' (status $1)"
}
trap 'on_error $? $LINENO "$BASH_COMMAND"' ERR

# deadline SECONDS [FROM]: the time by which something that takes SECONDS
# in the plain build must have happened, counted from now or from FROM, in
# ms on now's clock; within SECONDS: that bound as said in a failure, in
# seconds.
deadline() { echo $(( ${2:-$(now)} + $1 * 1000 * STRETCH )); }
within() { echo $(( $1 * STRETCH )); }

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

stop_group() { # pid: end a process group this script started with setsid
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -- "-$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 -- "-$pid" 2>/dev/null || break; sleep 0.02; done
  kill -9 -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  if [ "$failed" = 1 ] && [ ! -e "$work/told" ]; then
    echo "FAIL: the case stopped at ${stopped_at:-a step that said nothing}" >&2
  fi
  if [ "$failed" = 1 ] && [ -n "${DISPLAY:-}" ] && [ -n "$xvfb_pid" ]; then
    mkdir -p "$artifacts"
    import -silent -window root -depth 8 "ppm:$work/at-failure.ppm" 2>/dev/null || true
    (windows) >"$artifacts/windows.txt" 2>/dev/null || true
  fi
  stop "$game_pid"
  stop "$xev_pid"
  stop "$eyes_pid"
  stop_group "$wm_pid"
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
  local limit what=$2
  limit=$(deadline "$1")
  shift 2
  until "$@"; do
    now_ms
    [ "$NOW" -lt "$limit" ] || fail "$what"
    snooze 0.05
  done
}

start_x() {
  rm -rf "${work:?}/display"
  # -wr: a white root, so nothing of the background passes for a black or
  # coloured window.
  "${as_usual[@]}" setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -wr -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  # The X server and the window manager are the stage, not the game: on a
  # busy machine they may take long to come up, and get a minute for it.
  until_ok 60 "the X server did not start" grep -qsx '[0-9]\+' "$work/display"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  unset WAYLAND_DISPLAY
  step "X server on $DISPLAY"
  start_eyes
}

# start_eyes: from now on a probe that stays up reads the X server for the
# script (see ask): the windows, the focus, the screen's pixels. A program
# run for each look would take long enough on a busy machine for a wave,
# or a number of the countdown, to come and go unseen, and the many runs
# of it would take much of the machine from the game. It talks through two
# named pipes, which subshells of the script share.
start_eyes() {
  mkfifo "$work/eyes.in" "$work/eyes.out"
  "$probe" watch "$creature" <"$work/eyes.in" >"$work/eyes.out" 2>>"$work/eyes.log" &
  eyes_pid=$!
  exec {eyes_in}>"$work/eyes.in" {eyes_out}<"$work/eyes.out"
}
# ask QUESTION...: puts the eyes' answer to QUESTION into answer (see
# probe.cpp for the questions); hear reads one more line of it.
answer=""
ask() {
  { [ -n "$eyes_pid" ] && kill -0 "$eyes_pid" 2>/dev/null && printf '%s\n' "$*" >&"$eyes_in"; } \
    || fail "the probe that reads the screen has gone (see eyes.log)"
  hear
}
hear() {
  read -r -t $(( 10 * STRETCH )) answer <&"$eyes_out" \
    || fail "the probe that reads the screen did not answer (see eyes.log)"
}

# start_wm [WM]: the case's window manager, or WM; none starts nothing.
# Each reads its settings from folders of the case's own, in a process
# group of its own, so that what it starts ends with it. xfwm4 reads its
# settings through a session bus, and metacity would start a bus that
# outlives it: each gets a bus of its own.
start_wm() {
  local name=${1:-$wm} run=()
  [ "$name" != none ] || return 0
  command -v "$name" >/dev/null || fail "$name is missing (scripts/deps.sh test installs it)"
  case $name in xfwm4 | metacity) run=(dbus-run-session --) ;; esac
  [ ${#run[@]} = 0 ] || command -v "${run[0]}" >/dev/null || fail "${run[0]} is missing (scripts/deps.sh test installs it)"
  mkdir -p "$work/config" "$work/cache" "$work/home"
  HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache NO_AT_BRIDGE=1 GTK_A11Y=none \
    "${as_usual[@]}" setsid "${run[@]}" "$name" >"$work/$name.log" 2>&1 &
  wm_pid=$!
  until_ok 60 "$name did not take the screen" wm_ready
  if [ "$name" = icewm ]; then
    until_ok 60 "icewm showed no taskbar" taskbar_ready
  fi
  step "$name running"
}
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# icewm's taskbar is up and holds its strip of the screen: windows are
# placed on what is left.
taskbar_ready() {
  local area_h
  task_pane=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"TaskPane\":" {print $1; exit}')
  [ -n "$task_pane" ] || return 1
  read -r _ _ _ area_h < <(work_area)
  [ "$area_h" -lt 1024 ]
}

start_game() {
  mkdir -p "$work/run" && chmod 700 "$work/run"
  "${as_usual[@]}" setsid env -u QT_QPA_PLATFORMTHEME -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI \
    -u QT_ENABLE_HIGHDPI_SCALING -u QT_STYLE_OVERRIDE \
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run" "$brombi" >"$work/game.log" 2>&1 &
  game_pid=$!
  game_started=$(now)
  step "game started, pid $game_pid, nice $(ps -o ni= -p "$game_pid" 2>/dev/null | tr -d ' ') (the script's $(nice))"
}

game_running() {
  local stat
  [ -n "$game_pid" ] && read -r stat 2>/dev/null <"/proc/$game_pid/stat" || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# wait_exit SECONDS [CHECK [SINCE]]: the game ends at once: within SECONDS
# (of SINCE, a time from now, if given) its windows go, with no farewell
# message meanwhile and CHECK, which may fail the case, holding all along;
# the process ends by then too (EXIT_ROOM seconds later under the
# sanitizers), with status 0 and no sanitizer report in its output. CHECK
# reads the windows in shown.
shown=""
wait_exit() {
  local seconds=$1 check=${2:-true} since=${3:-} gone_by exit_by windows_gone=""
  [ -n "$since" ] || since=$(now)
  gone_by=$(deadline "$seconds" "$since")
  exit_by=$(( gone_by + EXIT_ROOM * 1000 ))
  while game_running; do
    list_windows
    ! pick_window title Uscita >/dev/null || fail "a farewell message showed"
    if [ -z "$windows_gone" ]; then
      "$check"
      now_ms
      [ -n "$shown" ] || windows_gone=$NOW
      [ -n "$windows_gone" ] || [ "$NOW" -lt "$gone_by" ] \
        || fail "the game's windows did not go within $(within "$seconds") s: $shown"
    else
      [ -z "$shown" ] || fail "a window showed after all had gone: $shown"
    fi
    now_ms
    [ "$NOW" -lt "$exit_by" ] \
      || fail "the game did not end within $(( (exit_by - since) / 1000 )) s, its windows gone after $(( windows_gone - since )) ms"
    snooze 0.05
  done
  game_status=0
  wait "$game_pid" || game_status=$?
  game_pid=""
  step "game ended with status $game_status after $(( $(now) - since )) ms${windows_gone:+, its windows gone after $(( windows_gone - since )) ms}"
  [ "$game_status" = 0 ] || fail "exit status $game_status"
  no_sanitizer_report
}

# no_sanitizer_report: the game's output holds no report of AddressSanitizer,
# LeakSanitizer or UndefinedBehaviorSanitizer (their summary of the
# suppressions used is no report).
no_sanitizer_report() {
  local report
  report=$(grep -m 1 -E '^==[0-9]+==ERROR: |runtime error: |^SUMMARY: [A-Za-z]*Sanitizer' "$work/game.log" || true)
  [ -z "$report" ] || fail "the sanitizers reported: $report"
}

# ------------------------------------------------------------------ windows

# list_windows: puts into shown one line per visible window of the game:
# id x y width height title. Geometry is the client area's, in screen
# pixels. windows prints them.
list_windows() {
  shown=""
  [ -n "$game_pid" ] || return 0
  ask windows "$game_pid"
  while [ "$answer" != . ]; do
    shown+=${shown:+$'\n'}$answer
    hear
  done
}
windows() {
  list_windows
  [ -z "$shown" ] || printf '%s\n' "$shown"
}

# window_titled TITLE, window_sized W H: puts into found, and prints, "id x
# y w h" of the first visible game window with that title or client size,
# or nothing. pick_window title TITLE | size "W H" picks it from shown.
found=""
window_titled() { list_windows; pick_window title "$1"; }
window_sized() { list_windows; pick_window size "$1 $2"; }
pick_window() {
  local id x y w h title
  found=""
  while read -r id x y w h title; do
    case $1 in
      title) [ "$title" = "$2" ] || continue ;;
      size) [ "$w $h" = "$2" ] || continue ;;
    esac
    found="$id $x $y $w $h"
    echo "$found"
    return 0
  done <<<"$shown"
  return 1
}
# window_count: how many the game shows.
window_count() {
  local n=0 line
  list_windows
  while read -r line; do [ -z "$line" ] || n=$((n + 1)); done <<<"$shown"
  echo "$n"
}

# await VAR SECONDS WHAT FINDER ARGS...: wait for a window, put "id x y w h"
# into VAR.
await() { await_while true "$@"; }

# await_while CHECK VAR SECONDS WHAT FINDER ARGS...: the same, running
# CHECK, which may fail the case, on every round of the wait. FINDER puts
# what it finds into found.
await_while() {
  local check=$1 var=$2 seconds=$3 what=$4 limit
  shift 4
  limit=$(deadline "$seconds")
  until "$@" >/dev/null; do
    now_ms
    [ "$NOW" -lt "$limit" ] || fail "no $what within $(within "$seconds") s"
    game_running || fail "the game ended while waiting for $what"
    "$check"
    snooze 0.05
  done
  printf -v "$var" '%s' "$found"
  step "$what: $found"
}

# inset "id x y w h": the client area of a window that draws its own 3 px
# edge.
inset() {
  local id x y w h
  read -r id x y w h <<<"$1"
  echo "$id" $((x + 3)) $((y + 3)) $((w - 6)) $((h - 6))
}

# prop ID|root NAME: a property as xprop reads it (atoms and numbers
# comma-separated, a window as 0x...), or nothing when it is not set or the
# window has gone.
prop() {
  local where=(-id "$1")
  [ "$1" != root ] || where=(-root)
  { xprop "${where[@]}" -notype "$2" 2>/dev/null || true; } | sed -n -e 's/^[^ ]* = *//p' -e 's/^[^ ]*: window id # //p'
}
hex() { printf '0x%x' "$1"; }
has_atom() { [[ ", $1," == *", $2,"* ]]; } # has_atom LIST ATOM

# managed ID: the window manager lists the window among its clients.
managed() { has_atom "$(prop root _NET_CLIENT_LIST)" "$(hex "$1")"; }
# framed ID: the window manager has told the window its frame.
framed() { [ -n "$(prop "$1" _NET_FRAME_EXTENTS)" ]; }

# work_area: x y w h of the screen less what panels hold (the whole screen
# with no window manager).
work_area() {
  local area
  area=$(prop root _NET_WORKAREA)
  [ -n "$area" ] || area="0, 0, 1280, 1024"
  tr -d , <<<"$area" | awk '{print $1, $2, $3, $4}'
}

# task_buttons: the buttons on icewm's taskbar, one per window it lists.
task_pane=""
task_buttons() {
  ask children "$(( task_pane ))"
  echo "$answer"
}

is_gone() { ask viewable "$1"; [ "$answer" = 0 ]; }
# or_gone ID COMMAND...: COMMAND succeeds, or window ID has gone: a wait on
# a window that may go before what is awaited comes.
or_gone() { "${@:2}" || is_gone "$1"; }
has_focus() { ask focus; [ "$answer" = "$1" ]; }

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

# settle "id x y w h": waits until the window has been painted (not all
# black) and looks the same in two looks in a row, then dumps the screen,
# and looks once more: the dump is of the settled window if that is still
# the same.
settle() {
  local id x y w h before="" now_hash limit
  limit=$(deadline 5)
  read -r id x y w h <<<"$1"
  while :; do
    ask hash "$x" "$y" "$w" "$h"
    now_hash=$answer
    if [ "$now_hash" = "$before" ]; then
      ask share "$x" "$y" "$w" "$h" 000000 0
      if [ "$answer" -lt 100 ]; then
        shot settle
        ask hash "$x" "$y" "$w" "$h"
        [ "$answer" != "$now_hash" ] || return 0
        now_hash=$answer
      fi
    fi
    now_ms
    [ "$NOW" -lt "$limit" ] || fail "window $id was not painted within $(within 5) s"
    before=$now_hash
    snooze 0.05
  done
}

# share "id x y w h" RRGGBB: percent of the window's pixels of that colour
share() {
  local id x y w h
  read -r id x y w h <<<"$1"
  "$probe" share "$last_shot" "$x" "$y" "$w" "$h" "$2" 12
}

# save_full NAME: keep the whole screen of the last dump in the screens
# folder.
save_full() {
  [ -n "$screens" ] || return 0
  mkdir -p "$screens"
  "$probe" png "$last_shot" "$screens/$1.png"
}

# raised_edge WHAT "id x y w h": the window's outer 3 px, in the last dump,
# are a raised dialog edge: two rings of lines, each lighter above and on
# the left than below and on the right, then a ring of one face colour, and
# the client area right inside that.
raised_edge() {
  local what=$1 id x y w h rings i t l b r face side
  read -r id x y w h <<<"$2"
  mapfile -t rings < <("$probe" edge "$last_shot" "$x" "$y" "$w" "$h")
  [ "${#rings[@]}" = 4 ] || fail "the probe could not read the edge of $what"
  step "$what: edge rings (top left bottom right): ${rings[0]} / ${rings[1]} / ${rings[2]}; inside: ${rings[3]}"
  for i in 0 1; do
    read -r t l b r <<<"${rings[i]}"
    [[ "$t $l $b $r" != *mixed* ]] || fail "$what: ring $i of the edge is not plain lines: ${rings[i]}"
    [ "$t" = "$l" ] && [ "$b" = "$r" ] \
      || fail "$what: ring $i of the edge is not one colour above and left, one below and right: ${rings[i]}"
    (( $(luma "$t") > $(luma "$b") )) || fail "$what: ring $i of the edge is not lighter above than below: ${rings[i]}"
  done
  read -r face l b r <<<"${rings[2]}"
  [ "$face" != mixed ] && [ "$l" = "$face" ] && [ "$b" = "$face" ] && [ "$r" = "$face" ] \
    || fail "$what: the inner ring of the edge is not one face colour: ${rings[2]}"
  for side in ${rings[3]}; do
    [ "$side" != "$face" ] || fail "$what: the face colour goes on inside the edge: ${rings[3]}"
  done
}
luma() { local c=$((16#$1)); echo $(( ((c >> 16) * 299 + ((c >> 8) & 255) * 587 + (c & 255) * 114) / 1000 )); }

# save_screen NAME "id x y w h": keep the window, with its frame if it has
# one, from the last dump in the screens folder.
save_screen() {
  [ -n "$screens" ] || return 0
  local id x y w h l=0 r=0 t=0 b=0 extents
  read -r id x y w h <<<"$2"
  extents=$(prop "$id" _NET_FRAME_EXTENTS | tr -d ,)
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
  until_ok 5 "window $id did not get the keyboard focus" or_gone "$id" has_focus "$id"
  ! is_gone "$id" || fail "window $id went before the keys $* could go in"
  xdotool key --clearmodifiers "$@"
}

# -------------------------------------------------------------- the road

# The windows that draw their own edge are found by their whole size: the
# client area and 3 px round it.
INTRO_SIZE="565 344" DISCLAIMER_SIZE="584 355" COUNTDOWN_SIZE="326 268"

# The start most cases share: the intro, then the disclaimer. Sets intro
# and disclaimer.
to_disclaimer() {
  start_game
  await intro 15 "intro window" window_sized $INTRO_SIZE
  await disclaimer 10 "disclaimer window" window_sized $DISCLAIMER_SIZE
}

# The idle board after Alt+A. Sets board.
to_board() {
  to_disclaimer
  key "$disclaimer" alt+a
  await board 5 "board" window_titled "Annienta i brombi assatanati"
  until_ok 3 "the disclaimer stayed after Alt+A" is_gone "${disclaimer%% *}"
}

# disclaimer_in_time: the disclaimer has just been found, 3.5 s after the
# intro. Its timer starts after the game does, and never fires early; the
# intro may be seen late on a busy machine, so the disclaimer sooner after
# that.
disclaimer_in_time() {
  local since_start=$(( $(now) - game_started )) since_intro=$(( $(now) - intro_seen ))
  step "disclaimer ${since_start} ms after the start, ${since_intro} ms after the intro was seen"
  (( since_start >= 3400 && since_intro <= 5500 * STRETCH )) \
    || fail "the disclaimer came ${since_start} ms after the start, ${since_intro} ms after the intro, not 3500"
}

# Board buttons, at the middle of each on the client area.
NEW_GAME="84 24" INSTRUCTIONS="236 24" ABOUT="388 24" EXIT="536 24"

# ------------------------------------------------------------------ cases

case_intro_key() {
  start_x
  letter_on_intro x
}

# letter_on_intro KEYS...: starts the game and types KEYS, the last of them
# a letter, on the intro: the game ends at once, with nothing else shown.
# On a busy machine the intro's 3.5 s, which run from the game's start, may
# be over before the intro shows long enough to take the keys: then the
# disclaimer comes in its place, and the run is tried again, three times
# in all. A game that passes over the letter shows the disclaimer each time.
letter_on_intro() {
  local try keyed limit
  for try in 1 2 3; do
    intro_focused
    xdotool key --clearmodifiers "$@"
    keyed=$(now)
    limit=$(deadline 3 "$keyed")
    # Its windows go, or the disclaimer shows if the keys came too late.
    while list_windows; [ -n "$shown" ]; do
      pick_window size "$DISCLAIMER_SIZE" >/dev/null && break
      [[ $shown != *$'\n'* ]] || fail "another window showed after the keys: $shown"
      now_ms
      [ "$NOW" -lt "$limit" ] || fail "the game's windows did not go within $(within 3) s of the keys: $shown"
      snooze 0.05
    done
    if [ -z "$shown" ]; then
      wait_exit 3 true "$keyed"
      return 0
    fi
    step "the disclaimer came: the intro's time ran out before it took the keys (try $try)"
    end_on_disclaimer
  done
  fail "the keys $* on the intro did not end the run in $try tries: each time the disclaimer came"
}

# intro_focused: starts the game and waits until the intro has the keyboard
# focus; sets intro and intro_seen. If the intro's time runs out first, as
# it may on a busy machine, that run ends on the disclaimer and the game
# starts again, three times in all.
intro_focused() {
  local try
  for try in 1 2 3; do
    start_game
    await intro 15 "intro window" window_sized $INTRO_SIZE
    intro_seen=$(now)
    until_ok 5 "the intro did not get the keyboard focus" or_gone "${intro%% *}" has_focus "${intro%% *}"
    is_gone "${intro%% *}" || return 0
    step "the intro went before it had the keyboard focus (try $try)"
    end_on_disclaimer
  done
  fail "the intro went before it had the keyboard focus, three times"
}
end_on_disclaimer() {
  await disclaimer 10 "disclaimer window" window_sized $DISCLAIMER_SIZE
  key "$disclaimer" alt+f
  wait_exit 3
}

case_start_flow() {
  start_x
  start_game
  await intro 15 "intro window" window_sized $INTRO_SIZE
  intro_seen=$(now)
  expect_at "$intro" 312 272 565 344 "the intro"
  expect_at "$(inset "$intro")" 315 275 559 338 "the intro's client area"
  settle "$intro"
  # The intro lasts 3.5 s: on a busy machine the disclaimer may stand in
  # its place by the time the screen is read. Its edge is the same.
  if is_gone "${intro%% *}"; then
    step "the intro went before its pixels could be read"
  else
    raised_edge "the intro" "$intro"
    local black
    black=$(share "$(inset "$intro")" 000000)
    step "intro: ${black}% black"
    [ "$black" -ge 60 ] || fail "the intro is only ${black}% black"
    save_screen intro "$intro"
  fi

  await disclaimer 10 "disclaimer window" window_sized $DISCLAIMER_SIZE
  disclaimer_in_time
  until_ok 2 "the intro stayed with the disclaimer" is_gone "${intro%% *}"
  # The whole window centred on the 1280x1024 screen.
  expect_at "$disclaimer" 348 334 584 355 "the disclaimer" 1
  expect_at "$(inset "$disclaimer")" 351 337 578 349 "the disclaimer's client area" 1
  settle "$disclaimer"
  raised_edge "the disclaimer" "$disclaimer"
  local red
  red=$(share "$(inset "$disclaimer")" ff0000)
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
  await countdown 3 "countdown after Enter" window_sized $COUNTDOWN_SIZE
  until_ok 2 "the board stayed with the countdown" is_gone "${board%% *}"
  await board 8 "armed board" window_titled "Annienta i brombi assatanati"
  click "$board" "$EXIT"
  wait_exit 3
}

case_disclaimer_fuggo() {
  start_x
  to_disclaimer
  key "$disclaimer" alt+f
  wait_exit 3
}

case_whole_game() {
  start_x
  to_board
  settle "$board"
  read_board
  local clock60=$clock score0=$score targets0=$targets level1=$level message0=$message

  key "$board" alt+n
  await countdown 5 "countdown window" window_sized $COUNTDOWN_SIZE
  local countdown_seen
  countdown_seen=$(now)
  expect_at "$countdown" 432 367 326 268 "the countdown"
  expect_at "$(inset "$countdown")" 435 370 320 262 "the countdown's client area"
  until_ok 2 "the board stayed with the countdown" is_gone "${board%% *}"
  # Light orange, and the number grows every 100 ms: its pixels keep
  # changing. They are read off the X server, which is quick enough to see
  # most numbers; the screen is dumped once, for the edge.
  local id x y w h n seen_screen=0 orange=0 client
  client=$(inset "$countdown")
  read -r id x y w h <<<"$client"
  declare -A numbers_seen=()
  while game_running && ! is_gone "$id"; do
    ask hash $((x + 24)) $((y + 64)) 273 193
    numbers_seen[$answer]=1
    ask share "$x" "$y" "$w" "$h" ffc080 12
    n=$answer
    (( n <= orange )) || orange=$n
    # The dump shows the countdown if it is light orange.
    now_ms
    if [ "$seen_screen" = 0 ] && (( NOW - countdown_seen > 2000 && n >= 40 )); then
      shot countdown
      if (( $(share "$client" ffc080) >= 40 )); then
        raised_edge "the countdown" "$countdown"
        save_screen countdown "$countdown"
        seen_screen=1
      fi
    fi
    (( NOW - countdown_seen < 10000 * STRETCH )) \
      || fail "the countdown is still there after $(within 10) s"
  done
  step "countdown: up to ${orange}% light orange, ${#numbers_seen[@]} different pictures"
  [ "$orange" -ge 40 ] || fail "the countdown is only ${orange}% light orange"
  [ "${#numbers_seen[@]}" -ge 5 ] || fail "the countdown's number changed only ${#numbers_seen[@]} times"

  # The armed board is read the moment it shows, before its clock's first
  # tick: its score, targets and level then read as the idle board's did.
  local first_clock
  until_ok 3 "the armed board did not show" board_shown
  first_clock=$clock
  await board 3 "armed board" window_titled "Annienta i brombi assatanati"
  local play_start waited
  play_start=$(now)
  waited=$(( play_start - countdown_seen ))
  step "board back after $waited ms"
  # The count is 45 ticks of 100 ms, which a busy machine may deliver late.
  (( waited >= 4000 && waited <= 7000 * STRETCH )) || fail "the board came back after $waited ms, not 4500"
  expect_at "$board" 219 159 748 670 "the armed board"
  is_gone "${countdown%% *}" || fail "the countdown stayed with the board"

  # Play: find the creatures by their pixels and hit them until the level
  # goes up, watching the clock count all along.
  clock_history=("$first_clock")
  [ "$first_clock" = "$clock60" ] || fail "the clock does not start at 60"
  look
  [ "$score" = "$score0" ] || fail "the score does not start at 0"
  [ "$level" = "$level1" ] || fail "the level does not start at 1"
  local hits=0 misses=0 saved_play=0 i before ticks_before limit
  while [ "$hits" -lt 10 ]; do
    now_ms
    (( NOW - play_start < 40000 * STRETCH )) \
      || fail "after $(within 40) s of play only $hits hits ($misses misses)"
    snooze 0.02
    look
    [ "$up" != - ] || continue
    if [ "$saved_play" = 0 ]; then
      if [ -n "$screens" ]; then shot play; save_screen board-play "$board"; fi
      saved_play=1
    fi
    for i in ${up//,/ }; do
      before=$score ticks_before=${#clock_history[@]}
      click "$board" "$(box_centre "$i")"
      # The hit shows in the score, and the creature goes down.
      now_ms
      limit=$(( NOW + 1500 ))
      until look; now_ms; [ "$score" != "$before" ] || [ "$NOW" -ge "$limit" ]; do snooze 0.02; done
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
}

# read_board: the board as it is now, as board reads it from a dump.
read_board() {
  local id x y w h
  read -r id x y w h <<<"$board"
  ask board "$x" "$y"
  read -r clock score targets level message up <<<"$answer"
}

# look: reads the board afresh, adding each new picture of the clock to
# clock_history.
look() {
  read_board
  local n=${#clock_history[@]}
  if [ "$n" = 0 ] || [ "${clock_history[n - 1]}" != "$clock" ]; then
    clock_history+=("$clock")
  fi
}
board_shown() { read_board; [ "$score" = "$score0" ] && [ "$targets" = "$targets0" ] && [ "$level" = "$level1" ]; }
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
}

case_farewell() {
  start_x
  start_wm openbox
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
  until_ok 3 "Return did not close the farewell message" is_gone "${bye%% *}"
  wait_exit 3
}

# ---------------------------------------------- windows and the desktop

# check_kind WHAT "id x y w h" taskbar|skip framed|frameless [timed]: the
# window's kind as the program asks for it and, under a window manager, as
# that reads it once it has taken the window (it may add states of its
# own): whether taskbars list it, its type and its decorations. A timed
# window goes on its own time, which on a busy machine may come before
# its kind has been read: then the case goes on without it.
check_kind() {
  local what=$1 id=${2%% *} entry=$3 frame=$4 timed=${5:-} state type types motif extents has
  local flags functions decorations l r t b
  if [ "$wm" != none ]; then
    until_ok 5 "$wm did not take $what" or_gone "$id" managed "$id"
    until_ok 5 "$wm did not tell $what its frame" or_gone "$id" framed "$id"
  fi
  state=$(prop "$id" _NET_WM_STATE)
  type=$(prop "$id" _NET_WM_WINDOW_TYPE)
  motif=$(prop "$id" _MOTIF_WM_HINTS)
  extents=$(prop "$id" _NET_FRAME_EXTENTS)
  if is_gone "$id"; then
    [ -n "$timed" ] || fail "$what went while its kind was read"
    step "$what went before its kind could be read"
    return 0
  fi
  step "$what: state [$state], type [$type], Motif hints [$motif], frame [$extents]"
  has=taskbar
  if has_atom "$state" _NET_WM_STATE_SKIP_TASKBAR; then has=skip; fi
  [ "$has" = "$entry" ] || fail "$what is marked $has, not $entry: _NET_WM_STATE [$state]"
  # Only the standard types count: Qt puts a KDE one before them, which
  # other window managers pass over.
  types=$(tr -d ' ' <<<"$type" | tr , '\n' | grep '^_NET_WM_WINDOW_TYPE_' | paste -sd ' ')
  [ "$types" = _NET_WM_WINDOW_TYPE_NORMAL ] || fail "$what is not a normal window: [$type]"
  [[ $type != *UTILITY* && $type != *TOOL* ]] || fail "$what is a tool window: [$type]"
  has=framed
  if [ -n "$motif" ]; then
    IFS=', ' read -r flags functions decorations _ <<<"$motif"
    if (( (flags & 2) && decorations == 0 )); then has=frameless; fi
  fi
  [ "$has" = "$frame" ] || fail "$what asks to be $has, not $frame: _MOTIF_WM_HINTS [$motif]"
  [ "$wm" != none ] || return 0
  IFS=', ' read -r l r t b <<<"$extents"
  if [ "$frame" = frameless ]; then
    [ "$l $r $t $b" = "0 0 0 0" ] || fail "$wm put a frame round $what: [$extents]"
  else
    (( t > l && l >= 0 )) || fail "$wm gave $what no title bar: [$extents]"
  fi
}

# listed: the game's windows that belong on a taskbar and show now.
listed() {
  local n=0 id x y w h title
  list_windows
  while read -r id x y w h title; do
    case $title in "Annienta i brombi assatanati" | "Istruzioni per l'uso") n=$((n + 1)) ;; esac
  done <<<"$shown"
  echo "$n"
}

# taskbar_keeps: icewm's taskbar has no button beyond the listed windows
# (read after the buttons: a window that has just come may have its button
# already). Does nothing under other window managers.
taskbar_keeps() {
  [ "$wm" = icewm ] || return 0
  local n
  n=$(task_buttons)
  (( n <= $(listed) )) || fail "icewm's taskbar has $n buttons for: $(windows)"
}

# taskbar_shows N WHAT [ID NAME]: icewm's taskbar comes to hold N buttons;
# with ID, unless window ID (NAME) goes first, as a timed window may, which
# is said.
taskbar_shows() {
  [ "$wm" = icewm ] || return 0
  local says="icewm's taskbar did not come to $1 buttons $2"
  if [ $# -gt 2 ]; then
    until_ok 5 "$says" or_gone "$3" buttons_are "$1"
    if is_gone "$3"; then
      step "$4 went before icewm's taskbar was read"
      return 0
    fi
  else
    until_ok 5 "$says" buttons_are "$1"
  fi
  step "icewm's taskbar: $1 buttons $2"
}
buttons_are() { [ "$(task_buttons)" = "$1" ]; }

# Each of the six windows as the game opens it: which the taskbar lists,
# which have a frame, and where they stand; under icewm, the taskbar itself.
case_window_kinds() {
  start_x
  start_wm
  local area_x area_y area_w area_h instr about
  read -r area_x area_y area_w area_h < <(work_area)
  start_game
  await intro 15 "intro window" window_sized $INTRO_SIZE
  expect_at "$intro" 312 272 565 344 "the intro"
  check_kind "the intro" "$intro" skip frameless timed
  settle "$intro"
  # A busy machine may take the intro's 3.5 s to get here: its picture
  # counts only if it is still up after the dump.
  if ! is_gone "${intro%% *}"; then
    raised_edge "the intro" "$intro"
    save_full "$wm-screen-intro"
  else
    step "the intro went before its picture was taken"
  fi
  # For the rest of its 3.5 s no button comes up for it.
  await_while taskbar_keeps disclaimer 10 "disclaimer window" window_sized $DISCLAIMER_SIZE
  # Centred on the screen less the taskbar.
  expect_at "$disclaimer" $(( area_x + (area_w - 584) / 2 )) $(( area_y + (area_h - 355) / 2 )) 584 355 \
    "the disclaimer" 1
  check_kind "the disclaimer" "$disclaimer" skip frameless
  settle "$disclaimer"
  raised_edge "the disclaimer" "$disclaimer"
  save_full "$wm-screen-disclaimer"
  taskbar_keeps

  key "$disclaimer" alt+a
  await board 5 "board" window_titled "Annienta i brombi assatanati"
  expect_at "$board" 219 159 748 670 "the board"
  check_kind "the board" "$board" taskbar framed
  taskbar_shows 1 "for the board"
  # The about box before the instructions: by the time the instructions'
  # button shows, one for the about box would have shown too.
  click "$board" "$ABOUT"
  await about 5 "about window" window_titled "About brombi"
  expect_at "$about" 447 420 382 237 "the about box"
  check_kind "the about box" "$about" skip framed
  click "$board" "$INSTRUCTIONS"
  await instr 5 "instructions window" window_titled "Istruzioni per l'uso"
  expect_at "$instr" 220 326 763 265 "the instructions"
  check_kind "the instructions" "$instr" taskbar framed
  taskbar_shows 2 "for the board and the instructions"
  # The click on the board raised it over the about box: the about box
  # comes up again, and stays off the taskbar as the active window too.
  xdotool windowactivate "${about%% *}"
  until_ok 5 "the about box did not become active" has_focus "${about%% *}"
  settle "$about"
  save_full "$wm-screen-side-windows"
  taskbar_keeps
  [ "$(window_count)" = 3 ] || fail "not board, instructions and about: $(windows)"

  key "$about" Escape
  until_ok 3 "Esc did not close the about box" is_gone "${about%% *}"
  # The instructions are behind the board too.
  xdotool windowactivate "${instr%% *}"
  key "$instr" alt+r
  until_ok 3 "Alt+R did not close the instructions" is_gone "${instr%% *}"
  taskbar_shows 1 "for the board alone"
  click "$board" "$NEW_GAME"
  await countdown 5 "countdown window" window_sized $COUNTDOWN_SIZE
  expect_at "$countdown" 432 367 326 268 "the countdown"
  # The countdown lasts 4.5 s: on a busy machine it may go, and the board
  # come back, before all of it has been read. What was read must hold.
  local cid=${countdown%% *}
  until_ok 3 "the countdown was not painted" or_gone "$cid" countdown_painted
  if ! is_gone "$cid"; then
    raised_edge "the countdown" "$countdown"
    save_full "$wm-screen-countdown"
  else
    step "the countdown went before its picture was taken"
  fi
  check_kind "the countdown" "$countdown" skip frameless timed
  until_ok 2 "the board stayed with the countdown" or_gone "$cid" is_gone "${board%% *}"
  taskbar_shows 0 "with the board hidden" "$cid" "the countdown"
  await_while taskbar_keeps board 10 "armed board" window_titled "Annienta i brombi assatanati"
  taskbar_shows 1 "for the board back"

  click "$board" "$EXIT"
  wait_exit 3
}
countdown_painted() { shot countdown; [ "$(share "$(inset "$countdown")" ffc080)" -ge 40 ]; }

# The about box's System Info message belongs to the about box, and when
# Return closes it the focus is back there, the X server's and the game's:
# Esc then closes the about box, and the board takes its keys again. Where
# the focus goes is a race with the window manager that some runs lose, so
# the case goes the whole road several times.
case_message_focus() {
  start_x
  start_wm
  to_board
  local trip
  for trip in 1 2 3 4 5; do
    message_road "$trip"
  done
  # The game goes on: the board still answers.
  click "$board" "$EXIT"
  wait_exit 3
}

# message_road TRIP: from the board, Alt+A, Alt+S on the about box, Return
# on the message, Esc on the about box, then Alt+I on the board opens the
# instructions and Alt+R closes them.
message_road() {
  local trip=$1 about msg id state
  key "$board" alt+a
  await about 5 "about window ($trip)" window_titled "About brombi"
  key "$about" alt+s
  await msg 5 "System Info message ($trip)" window_titled brombi
  id=${msg%% *}
  [ "$(prop "$id" WM_TRANSIENT_FOR)" = "$(hex "${about%% *}")" ] \
    || fail "the message is not transient for the about box: [$(prop "$id" WM_TRANSIENT_FOR)]"
  if [ "$wm" != none ]; then until_ok 5 "$wm did not take the message" managed "$id"; fi
  state=$(prop "$id" _NET_WM_STATE)
  step "message: state [$state]"
  has_atom "$state" _NET_WM_STATE_MODAL || fail "the message is not modal: [$state]"
  has_atom "$state" _NET_WM_STATE_SKIP_TASKBAR || fail "the message is not kept off the taskbar: [$state]"
  if [ "$trip" = 1 ]; then
    settle "$msg"
    save_screen "message-$wm" "$msg"
  fi
  taskbar_keeps

  key "$msg" Return
  until_ok 3 "Return did not close the message ($trip)" is_gone "$id"
  until_ok 5 "the focus did not come back to the about box ($trip)" has_focus "${about%% *}"
  if [ "$wm" != none ]; then
    until_ok 5 "$wm did not make the about box the active window ($trip)" active_is "${about%% *}"
  fi
  step "the focus is back on the about box"
  key "$about" Escape
  until_ok 3 "Esc did not close the about box ($trip)" is_gone "${about%% *}"
  [ -n "$(window_titled "Annienta i brombi assatanati")" ] || fail "the board went with the about box"
  [ "$(window_count)" = 1 ] || fail "more than the board is left: $(windows)"
  board_takes_keys " ($trip)"
  [ "$(window_count)" = 1 ] || fail "more than the board is left: $(windows)"
}

# board_takes_keys [WHEN]: Alt+I on the board opens the instructions and
# Alt+R closes them; WHEN goes into the failure messages.
board_takes_keys() {
  local when=${1:-} instr
  key "$board" alt+i
  await instr 5 "instructions window on Alt+I$when" window_titled "Istruzioni per l'uso"
  key "$instr" alt+r
  until_ok 3 "Alt+R did not close the instructions$when" is_gone "${instr%% *}"
}
# active_is ID: the window manager names the window as the active one (the
# first value: xfwm4 adds a second).
active_is() { [ "$(prop root _NET_ACTIVE_WINDOW | cut -d, -f1)" = "$(hex "$1")" ]; }

# watch_screen: from now on xev logs the windows that come and go on the
# screen. It listens once it reports a property set to find out.
watch_screen() {
  stdbuf -oL xev -root -event substructure -event property >"$work/xev.log" 2>&1 &
  xev_pid=$!
  until_ok 5 "xev did not start" xev_listening
}
xev_listening() {
  xprop -root -f _BROMBI_E2E_MARK 8s -set _BROMBI_E2E_MARK listening 2>/dev/null
  grep -q _BROMBI_E2E_MARK "$work/xev.log"
}

# came_and_went: a window was made and destroyed since watch_screen, and
# with no window manager (none could hold it back) it was shown too.
came_and_went() {
  awk -v wm="$wm" '
    /^CreateNotify/ {ev = "made"; next}
    /^MapNotify/ || /^ReparentNotify/ {ev = "shown"; next}
    /^DestroyNotify/ {ev = "destroyed"; next}
    /^[A-Z]/ {ev = ""; next}
    ev != "" && match($0, /window 0x[0-9a-f]+/) {seen[substr($0, RSTART + 7, RLENGTH - 7), ev] = 1; ev = ""}
    END {
      for (key in seen) {
        split(key, part, SUBSEP)
        w = part[1]
        if (part[2] == "made" && seen[w, "destroyed"] && (wm != "none" || seen[w, "shown"])) ok = 1
      }
      exit !ok
    }' "$work/xev.log"
}

# Alt+S and Esc typed at once on the about box: the message comes, the Esc
# closes it, and the about box stays with the focus. With no pause between
# the keys the Esc reaches the about box, not yet the message.
case_keys_together() {
  start_x
  start_wm
  to_board
  local about limit
  key "$board" alt+a
  await about 5 "about window" window_titled "About brombi"
  watch_screen
  key "$about" --delay 0 alt+s Escape
  limit=$(deadline 5)
  until came_and_went; do
    now_ms
    if [ "$NOW" -ge "$limit" ]; then
      no_message || fail "the message stayed up: the Esc typed with Alt+S did not close it"
      fail "no message came and went on Alt+S Esc"
    fi
    snooze 0.05
  done
  until_ok 3 "a message is still up" no_message
  ! is_gone "${about%% *}" || fail "the about box closed"
  [ "$(window_count)" = 2 ] || fail "not the board and the about box: $(windows)"
  until_ok 5 "the focus did not stay on the about box" has_focus "${about%% *}"
  step "the message came and went; the about box stays with the focus"
  # The about box still answers its own keys.
  key "$about" Escape
  until_ok 3 "Esc did not close the about box" is_gone "${about%% *}"
  # The board takes keys again: one that opens a window.
  board_takes_keys
  click "$board" "$EXIT"
  wait_exit 3
}
no_message() { [ -z "$(window_titled brombi)" ]; }

# ------------------------------------------------------ keys and the display

# On the intro only a key that types a character ends the run: Delete and
# Alt+A leave it up for its 3.5 s, and a letter after them still ends it.
case_intro_ignored_keys() {
  start_x
  intro_focused
  xdotool key --clearmodifiers Delete alt+a
  await_while intro_stays disclaimer 10 "disclaimer window" window_sized $DISCLAIMER_SIZE
  disclaimer_in_time
  key "$disclaimer" alt+f
  wait_exit 3

  # Then the letter, behind the same two keys, all in one go while the
  # intro is up: it alone ends the run.
  letter_on_intro Delete alt+a x
}

# intro_stays: the intro is up and alone until the disclaimer's time (3.5 s
# after the start at the earliest); the disclaimer may be coming.
intro_stays() {
  local id x y w h title
  list_windows
  while read -r id x y w h title; do
    [ -z "$id" ] || [ "$id" = "${intro%% *}" ] || [ "$w $h" = "$DISCLAIMER_SIZE" ] \
      || fail "another window showed on the intro: $shown"
  done <<<"$shown"
  (( $(now) - game_started >= 3400 )) || ! is_gone "${intro%% *}" \
    || fail "the intro went after a key that types nothing"
}

# With no display to be reached the game says so in one line and exits 1.
case_unreachable_display() {
  local n=249 status=0 expected
  # A display that no X server holds.
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do
    n=$((n + 1))
    [ "$n" -lt 400 ] || fail "no free display number from 249 up"
  done
  mkdir -p "$work/cwd" "$work/run" && chmod 700 "$work/run"
  # Any core file would land in the empty working folder.
  (
    cd "$work/cwd"
    ulimit -c unlimited 2>/dev/null || true
    exec timeout -k 5 30 env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$n" XDG_RUNTIME_DIR="$work/run" \
      "$brombi" >"$work/stdout.log" 2>"$work/stderr.log"
  ) || status=$?
  step "DISPLAY=:$n: exit status $status"
  [ "$status" != 124 ] && [ "$status" != 137 ] || fail "the game did not end within 30 s"
  (( status < 128 )) || fail "the game died of signal $((status - 128))"
  [ "$status" = 1 ] || fail "exit status $status, not 1"
  [ ! -s "$work/stdout.log" ] || fail "the game wrote on stdout: $(head -c 500 "$work/stdout.log")"
  expected="brombi: cannot connect to display :$n"
  [ "$(cat "$work/stderr.log")" = "$expected" ] && [ "$(wc -l <"$work/stderr.log")" = 1 ] \
    || fail "stderr is not the one line '$expected': $(head -c 2000 "$work/stderr.log")"
  [ -z "$(ls -A "$work/cwd")" ] || fail "the game left files: $(ls -A "$work/cwd")"
}

# ------------------------------------------------------------------- main

type "case_${case_name%%.*}" >/dev/null 2>&1 || fail "no case named $case_name"
[ -x "$brombi" ] || fail "no game at $brombi"
[ -x "$probe" ] || fail "no probe at $probe"
[ -r "$creature" ] || fail "no creature picture at $creature"
"case_${case_name%%.*}"
failed=0
step "passed"

#!/usr/bin/env bash
# scripts/terminal_walk.sh SHOTS_DIR
#
# Types the keys terminals send in their own ways, as real key events (xdotool through XTEST),
# into the console demo in every terminal set-up installed here, each on a virtual X server of its
# own (Xvfb), and prints a Markdown table of what each key arrived as: the key itself, or another
# key, so that the operator needs its second binding (docs/keys.md). Then it starts TALVEX in each
# and puts a screenshot of the main menu into SHOTS_DIR as TERMINAL.png. Terminals that are not
# installed, or that show no window under Xvfb, are listed as skipped.
#
# Builds into build/walk, or takes the build directory TALVEX_WALK_BUILD names as it is.
# TALVEX_WALK_TERMINALS="xterm kitty" tries only those set-ups.
set -euo pipefail
TALVEX_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$TALVEX_ROOT/scripts/deps.sh"

[ $# -eq 1 ] || { echo "usage: $0 SHOTS_DIR" >&2; exit 2; }
shots=$(mkdir -p "$1" && cd "$1" && pwd)
# x11-utils for xwininfo, dbus-daemon for the session bus the VTE terminals want.
talvex_need_packages "${TALVEX_BUILD_PACKAGES[@]}" "${TALVEX_TEST_PACKAGES[@]}" imagemagick \
  x11-utils dbus-daemon
build=${TALVEX_WALK_BUILD:-}
if [ -z "$build" ]; then
  build=$TALVEX_ROOT/build/walk
  talvex_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_BENCH=OFF >/dev/null
fi
demo=$build/tests/talvex_console_demo
talvex=$build/talvex

work=$(mktemp -d)
server_pid='' term_pid=''
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop "$term_pid"
  stop "$server_pid"
  term_pid='' server_pid=''
}
trap 'cleanup; rm -rf "$work"' EXIT

# The walk: a label, the keys as xdotool names them, the code the key has, its second binding.
keys=(
  "Enter|Return|257|"
  "Esc|Escape|256|"
  "Ctrl-Enter|ctrl+Return|280|Ctrl-J"
  "Ctrl-Esc|ctrl+Escape|279|Ctrl-Q"
  "Ins|Insert|271|"
  "Del|Delete|272|"
  "Home|Home|261|"
  "End|End|268|"
  "F1|F1|2049|Ctrl-F 1"
  "F7|F7|2055|Ctrl-F 7"
  "Shift-Tab|shift+Tab|276|"
  "Ctrl-PgDn|ctrl+Next|288|Ctrl-E"
  "Ctrl-J|ctrl+j|280|"
  "Ctrl-Q|ctrl+q|279|"
  "KP Enter|KP_Enter|257|Enter"
)
marker=97  # the letter a, typed after every key so that each key's codes are told apart

# A key code as the table names it.
key_name() {
  case $1 in
    window) echo "opens a window" ;;
    256) echo Esc ;; 257) echo Enter ;; 258) echo Backspace ;; 259) echo Tab ;; 261) echo Home ;;
    262) echo Up ;; 263) echo PgUp ;; 265) echo Left ;; 266) echo Right ;; 268) echo End ;;
    269) echo Down ;; 270) echo PgDn ;; 271) echo Ins ;; 272) echo Del ;; 276) echo Shift-Tab ;;
    279) echo Ctrl-Esc ;; 280) echo Ctrl-Enter ;; 284) echo Ctrl-PgUp ;; 288) echo Ctrl-PgDn ;;
    2049|2050|2051|2052|2053|2054|2055|2056|2057|2058) echo "F$(($1 - 2048))" ;;
    *) if [ "$1" -gt 512 ] && [ "$1" -lt 539 ]; then printf 'Ctrl-%b\n' "\\x$(printf %x $(($1 - 512)))"
       elif [ "$1" -ge 32 ] && [ "$1" -lt 127 ]; then printf "'%b'\n" "\\x$(printf %x "$1")"
       else echo "code $1"; fi ;;
  esac
}

# The set-ups: a name, the packages it needs (the first gives the version), and how it starts.
setups=(xterm xterm-TERM=linux kitty st urxvt alacritty xfce4-terminal lxterminal konsole
        tmux tmux-extended-keys)
if [ -n "${TALVEX_WALK_TERMINALS:-}" ]; then read -ra setups <<<"$TALVEX_WALK_TERMINALS"; fi

setup_package() {
  case $1 in
    xterm*) echo xterm ;; st) echo stterm ;; urxvt) echo rxvt-unicode ;; tmux*) echo tmux ;;
    *) echo "$1" ;;
  esac
}
setup_binary() {
  case $1 in xterm*|tmux*) echo xterm ;; *) echo "$1" ;; esac
}

# tmux inside xterm, with a configuration of its own: no status line (the program needs all 25
# rows) and, for the second set-up, the extended keys switched on as docs/terminal.md says.
tmux_conf() {
  local conf=$work/tmux-$1.conf
  echo "set -g status off" >"$conf"
  if [ "$1" = tmux-extended-keys ]; then
    echo "set -g extended-keys on" >>"$conf"
    echo "set -as terminal-features 'xterm*:extkeys'" >>"$conf"
  fi
  echo "$conf"
}

# Starts set-up $1 running the program and arguments after it, 80x25, in the background.
launch() {
  local setup=$1; shift
  local font=(-fa 'DejaVu Sans Mono' -fs 10)
  case $setup in
    xterm) xterm -geometry 80x25+0+0 "${font[@]}" -e "$@" ;;
    xterm-TERM=linux) xterm -tn linux -geometry 80x25+0+0 "${font[@]}" -e "$@" ;;
    kitty) LIBGL_ALWAYS_SOFTWARE=1 kitty -o remember_window_size=no -o initial_window_width=80c \
             -o initial_window_height=25c "$@" ;;
    st) st -g 80x25+0+0 -e "$@" ;;
    urxvt) urxvt -geometry 80x25+0+0 -e "$@" ;;
    alacritty) LIBGL_ALWAYS_SOFTWARE=1 alacritty -o window.dimensions.columns=80 \
                 -o window.dimensions.lines=25 -e "$@" ;;
    xfce4-terminal) dbus-run-session xfce4-terminal --disable-server --geometry=80x25+0+0 -x "$@" ;;
    lxterminal) dbus-run-session lxterminal --no-remote --geometry=80x25 -e "$(printf '%q ' "$@")" ;;
    konsole) QT_QPA_PLATFORM=xcb konsole --nofork --separate --hide-menubar --hide-tabbar \
               -p TerminalColumns=80 -p TerminalRows=25 -e "$@" ;;
    tmux*) xterm -geometry 80x25+0+0 "${font[@]}" -e tmux -L "walk-$$" -f "$(tmux_conf "$setup")" \
             new-session -- "$@" ;;
  esac </dev/null >>"$work/log" 2>&1 &
  term_pid=$!
}

start_server() {
  exec {fd}> "$work/display"
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset >>"$work/log" 2>&1 &
  server_pid=$!
  exec {fd}>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$work/display")"
}

# The windows shown on the screen.
windows() { xdotool search --onlyvisible --maxdepth 1 --class '.' 2>/dev/null || true; }

# The largest window shown, once there is one (15 s at most); its id in $window.
find_window() {
  window=''
  for _ in $(seq 150); do
    local best=0 id size
    for id in $(windows); do
      size=$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w*h}')
      if [ "${size:-0}" -gt "$best" ]; then best=$size window=$id; fi
    done
    [ -n "$window" ] && [ "$best" -gt 40000 ] && break
    window=''
    sleep 0.1
  done
  [ -n "$window" ] || return 1
  xdotool mousemove --window "$window" 20 20 windowfocus "$window" 2>/dev/null || true
}

# The number of codes in the demo's log.
logged() { wc -l <"$work/keys" 2>/dev/null || echo 0; }

# Types the marker until the demo logs one; false when it never does.
wait_for_demo() {
  for _ in $(seq 40); do
    xdotool type a
    sleep 0.25
    [ "$(logged)" -gt 0 ] && return 0
  done
  return 1
}

# Presses xdotool key $1 then the marker: the codes logged between the two markers, and the word
# window when the key opened a window (the terminal's own help), which Esc then closes.
arrived() {
  local before codes=() line other
  before=$(logged)
  xdotool key "$1"
  sleep 0.7  # longer than the wait for the rest of an escape sequence: 50 ms here, 500 in tmux
  for other in $(windows); do
    [ "$other" = "$window" ] && continue
    xdotool windowfocus "$other" key Escape
    codes+=(window)
  done
  xdotool windowfocus "$window" type a
  for _ in $(seq 30); do
    [ "$(tail -1 "$work/keys")" = "$marker" ] && [ "$(logged)" -gt "$before" ] && break
    sleep 0.1
  done
  while read -r line; do
    [ "$line" = "$marker" ] || codes+=("$line")
  done < <(tail -n +"$((before + 1))" "$work/keys")
  echo "${codes[*]}"
}

# One row of the table for set-up $1.
walk() {
  local setup=$1 entry label name code second got cell row
  rm -f "$work/keys"
  launch "$setup" "$demo" "--log=$work/keys"
  find_window && wait_for_demo || { echo "no window or no demo"; return 1; }
  row="| $setup |"
  for entry in "${keys[@]}"; do
    IFS='|' read -r label name code second <<<"$entry"
    got=$(arrived "$name")
    if [ "$got" = "$code" ]; then cell="✓"
    elif [ -z "$got" ]; then cell="nothing"
    else cell="$(for c in $got; do key_name "$c"; done | paste -sd ' ')"
    fi
    [ "$got" != "$code" ] && [ -n "$second" ] && cell="$cell: **$second**"
    row="$row $cell |"
  done
  xdotool type q
  echo "$row"
}

# The main menu of TALVEX in set-up $1, a fresh station, as $shots/$1.png.
screenshot() {
  local setup=$1 station=$work/station-$1 geometry
  mkdir -p "$station/DBDATA"
  cp "$TALVEX_ROOT/TALVEX.HLP" "$station/"
  cd "$station"
  launch "$setup" "$talvex"
  cd "$TALVEX_ROOT"
  find_window || return 1
  sleep 3
  geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{printf "%dx%d+%d+%d", w, h, x, y}')
  import -window root -crop "$geometry" +repage "$shots/$setup.png"
  xdotool key Escape
  sleep 1
}

header="| Terminal | Version |"
rule="|---|---|"
for entry in "${keys[@]}"; do header="$header ${entry%%|*} |"; rule="$rule---|"; done
echo "Terminal walk of $(date -u +%Y-%m-%d), $(uname -sm)"
echo
echo "$header"
echo "$rule"
skipped=()
for setup in "${setups[@]}"; do
  package=$(setup_package "$setup")
  if ! command -v "$(setup_binary "$setup")" >/dev/null || ! dpkg-query -W "$package" >/dev/null 2>&1; then
    skipped+=("$setup (not installed)")
    continue
  fi
  version=$(dpkg-query -W -f='${Version}' "$package")
  start_server
  # Not in a subshell: cleanup must see the terminal's process id.
  if walk "$setup" >"$work/row"; then
    echo "| $setup | $version |$(cut -d'|' -f3- "$work/row")"
  else
    skipped+=("$setup ($(cat "$work/row"))")
  fi
  cleanup
  start_server
  screenshot "$setup" || skipped+=("$setup (no screenshot)")
  cleanup
done
echo
echo "✓: arrived as the key itself. Otherwise what arrived, and in bold the second binding to press."
[ ${#skipped[@]} -eq 0 ] || printf 'Skipped: %s\n' "$(IFS=,; echo "${skipped[*]}" | sed 's/,/, /g')"
echo "Screenshots of the main menu: $shots"

#!/usr/bin/env bash
# The whole start-up of talvex as an operator meets it: the program started in a tmux pane of
# 80x25 over a station directory of its own, timed from the launch until the pane shows the main
# menu (polled with capture-pane). Each binary given runs in turn, round after round, so that the
# machine's load falls on all of them alike; the median of each is printed at the end.
#
#   scripts/startup_time.sh [-n ROUNDS] BINARY...     (20 rounds unless told)
set -euo pipefail

rounds=20
if [ "${1:-}" = "-n" ]; then rounds=$2; shift 2; fi
[ $# -ge 1 ] || { echo "usage: $0 [-n ROUNDS] BINARY..." >&2; exit 2; }
bins=()
for bin in "$@"; do
  [ -x "$bin" ] || { echo "$0: $bin is not a program" >&2; exit 2; }
  bins+=("$(realpath "$bin")")
done
set -- "${bins[@]}"

station=$(mktemp -d /tmp/talvex-startup.XXXXXX)
socket=talvex-startup-$$
cleanup() { tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$station"; }
trap cleanup EXIT
mkdir "$station/DBDATA"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$station" "sleep 1000000"
tmux -L "$socket" set-option -g remain-on-exit on  # a program that fails keeps the server
menu="TALVEX MAIN MENU"

# Starts bin in the pane and prints the microseconds until the main menu shows.
time_once() {
  local bin=$1 start now
  tmux -L "$socket" respawn-pane -k -c "$station" "clear; exec sleep 1000000"
  start=${EPOCHREALTIME/./}
  until [ -z "$(tmux -L "$socket" capture-pane -p | tr -d ' \n')" ]; do
    (( ${EPOCHREALTIME/./} - start < 10000000 )) || { echo "$0: the pane does not clear" >&2; exit 1; }
  done
  start=${EPOCHREALTIME/./}
  tmux -L "$socket" respawn-pane -k -c "$station" "exec '$bin'"
  until tmux -L "$socket" capture-pane -p | grep -q "$menu"; do
    now=${EPOCHREALTIME/./}
    if (( now - start > 10000000 )); then echo "$0: $bin showed no main menu" >&2; exit 1; fi
  done
  now=${EPOCHREALTIME/./}
  echo $(( now - start ))
}

for bin in "$@"; do time_once "$bin" >/dev/null; done  # the files created, the caches warm
declare -A times
for ((r = 0; r < rounds; ++r)); do
  for bin in "$@"; do times[$bin]+="$(time_once "$bin") "; done
done
for bin in "$@"; do
  sorted=($(tr ' ' '\n' <<<"${times[$bin]}" | grep . | sort -n))
  n=${#sorted[@]}
  median=$(( n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2 ))
  printf '%-50s median %6.2f ms  (min %.2f, max %.2f, %d runs)\n' "$bin" \
    "$(bc -l <<<"$median / 1000")" "$(bc -l <<<"${sorted[0]} / 1000")" "$(bc -l <<<"${sorted[n - 1]} / 1000")" "$n"
done
